#pragma once

#include "ViewModels/AlertBaseViewModel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Partials::Alerts {

/// The list of servings to choose from; choosing one closes the alert.
class RecipeServingsAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by the ingredients tab")
    Q_PROPERTY(int SelectedNumber READ SelectedNumber WRITE SetSelectedNumber NOTIFY SelectedNumberChanged FINAL)
    /// Each entry a map of "Number" and "Text".
    Q_PROPERTY(QVariantList Items READ ItemList CONSTANT FINAL)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex NOTIFY SelectedNumberChanged FINAL)

public:
    /// The number that stands for "Reset original".
    static constexpr int ResetNumber = 0;

    explicit RecipeServingsAlertViewModel(int selectedNumber, bool showReset = false, QObject *parent = nullptr);

    int SelectedNumber() const { return _selectedNumber; }
    void SetSelectedNumber(int value) { Set(_selectedNumber, value, QStringLiteral("SelectedNumber")); }
    /// 1 to 25 servings, then "Reset original" when asked for.
    const QList<QPair<int, QString>> &Items() const { return _items; }
    /// The entry of the selected number; -1 when none shows it.
    int SelectedIndex() const;

Q_SIGNALS:
    void SelectedNumberChanged();

private:
    QVariantList ItemList() const;

    int _selectedNumber;
    QList<QPair<int, QString>> _items;
};

} // namespace Orzola::ViewModels::Partials::Alerts
