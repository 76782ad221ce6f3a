#pragma once

#include "Mvvm/PropertyChangedBase.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Partials {

/// The home screen's refresh bar: shown once a refresh made it needed, hidden while the
/// user scrolls down, spinning while a refresh loads.
class RefreshViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    Q_PROPERTY(bool IsLoading READ IsLoading WRITE SetIsLoading NOTIFY IsLoadingChanged FINAL)
    Q_PROPERTY(bool IsVisible READ IsVisible WRITE SetIsVisible NOTIFY IsVisibleChanged FINAL)
    Q_PROPERTY(QString DisplayText READ DisplayText WRITE SetDisplayText NOTIFY DisplayTextChanged FINAL)

public:
    enum RefreshStates { VisibleSpinning = 0, VisibleNotSpinning = 1, Hidden = 2 };
    Q_ENUM(RefreshStates)
    /// The list's scroll directions, as the views number them.
    enum ScrollDirection { Up = 0, Down = 1, Left = 2, Right = 3 };
    Q_ENUM(ScrollDirection)

    explicit RefreshViewModel(QObject *parent = nullptr);

    bool IsLoading() const { return _isLoading; }
    void SetIsLoading(bool value) { Set(_isLoading, value, QStringLiteral("IsLoading")); }
    bool IsVisible() const { return _isVisible && _isRefreshNeeded; }
    void SetIsVisible(bool value) { Set(_isVisible, value, QStringLiteral("IsVisible")); }
    QString DisplayText() const { return _displayText; }
    void SetDisplayText(const QString &value) { Set(_displayText, value, QStringLiteral("DisplayText")); }

    /// How long ago the feed was personalised, by the whole span in hours and minutes; a
    /// time ahead of `now` counts as just now.
    static QString LastLoadedPhrase(const QDateTime &lastLoaded, const QDateTime &now);

    Q_INVOKABLE void SetRefreshState(int refreshState);
    /// Up shows the bar again, down hides it; sideways changes nothing.
    Q_INVOKABLE void RecipeListScrolled(int direction);

Q_SIGNALS:
    void IsLoadingChanged();
    void IsVisibleChanged();
    void DisplayTextChanged();

private:
    bool _isRefreshNeeded = false;
    bool _isLoading = false;
    bool _isVisible = false;
    QString _displayText;
};

} // namespace Orzola::ViewModels::Partials
