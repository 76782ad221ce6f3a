#pragma once

#include "Mvvm/PropertyChangedBase.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Partials {

/// One tab of the recipe screen's tab panel: its caption, the figure its header shows and
/// the word under the figure.
class RecipeDetailBaseViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A base of the recipe tabs")
    // The header is bound in QML, so the texts notify too: a second load may change them.
    Q_PROPERTY(QString Name READ Name NOTIFY NameChanged FINAL)
    Q_PROPERTY(QString Value READ Value NOTIFY ValueChanged FINAL)
    Q_PROPERTY(QString Unit READ Unit NOTIFY UnitChanged FINAL)
    Q_PROPERTY(double UIHeight READ UIHeight WRITE SetUIHeight NOTIFY UIHeightChanged FINAL)

public:
    /// The figure of a tab that has nothing to show.
    static inline const QString NoValue = QStringLiteral("· · ·");

    using Mvvm::PropertyChangedBase::PropertyChangedBase;

    QString Name() const { return _name; }
    void SetName(const QString &value) { Set(_name, value, QStringLiteral("Name")); }
    QString Value() const { return _value; }
    void SetValue(const QString &value) { Set(_value, value, QStringLiteral("Value")); }
    QString Unit() const { return _unit; }
    void SetUnit(const QString &value) { Set(_unit, value, QStringLiteral("Unit")); }
    double UIHeight() const { return _uiHeight; }
    void SetUIHeight(double value) { Set(_uiHeight, value, QStringLiteral("UIHeight")); }

Q_SIGNALS:
    void NameChanged();
    void ValueChanged();
    void UnitChanged();
    void UIHeightChanged();

private:
    QString _name;
    QString _value;
    QString _unit;
    double _uiHeight = 0;
};

} // namespace Orzola::ViewModels::Partials
