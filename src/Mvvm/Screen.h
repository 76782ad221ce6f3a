#pragma once

#include "Mvvm/PropertyChangedBase.h"

#include <QVariant>

#include <memory>

// A view model given as a navigation parameter travels shared-owned, so that it
// lives as long as a back-stack entry that refers to it.
Q_DECLARE_METATYPE(std::shared_ptr<QObject>)

namespace Orzola::Mvvm {

/// A view model with an activation life cycle: initialised once, then activated and
/// deactivated as its page is shown and left.
class Screen : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(bool IsInitialized READ IsInitialized NOTIFY IsInitializedChanged FINAL)
    Q_PROPERTY(bool IsActive READ IsActive NOTIFY IsActiveChanged FINAL)
    Q_PROPERTY(QVariant Parameter READ Parameter WRITE SetParameter NOTIFY ParameterChanged FINAL)

public:
    explicit Screen(QObject *parent = nullptr);

    bool IsInitialized() const;
    bool IsActive() const;

    /// The navigation parameter, set before every activation by navigation.
    QVariant Parameter() const;
    void SetParameter(const QVariant &parameter);

    /// The parameter as a view model, when one was given; null otherwise.
    template <typename T>
    std::shared_ptr<T> ParameterAs() const
    {
        return std::dynamic_pointer_cast<T>(m_parameter.value<std::shared_ptr<QObject>>());
    }

    /// Runs OnInitialize() the first time, then OnActivate(); nothing when already active.
    void Activate();
    /// Runs OnDeactivate(close) when active; `close` tells that the screen is left for good.
    void Deactivate(bool close);

Q_SIGNALS:
    void IsInitializedChanged();
    void IsActiveChanged();
    void ParameterChanged();

protected:
    virtual void OnInitialize();
    virtual void OnActivate();
    virtual void OnDeactivate(bool close);

private:
    bool m_isInitialized = false;
    bool m_isActive = false;
    QVariant m_parameter;
};

} // namespace Orzola::Mvvm
