/*
 * The choices are built once in the constructor, and a change of SelectedNumber closes the alert
 * through the property-changed signal.
 */
#include "ViewModels/Partials/Alerts/RecipeServingsAlertViewModel.h"

#include <QVariantMap>

namespace Orzola::ViewModels::Partials::Alerts {

namespace {

constexpr int mostServings = 25;

} // namespace

RecipeServingsAlertViewModel::RecipeServingsAlertViewModel(int selectedNumber, bool showReset, QObject *parent)
    : AlertBaseViewModel(parent)
    , _selectedNumber(selectedNumber)
{
    // Gives "1 serving", "2 servings" and so on up to "25 servings"; the number n lands at index n
    // - 1.
    for (int n = 1; n <= mostServings; ++n)
        _items.append({n, QStringLiteral("%1 serving%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"))});
    if (showReset)
        _items.append({ResetNumber, QStringLiteral("Reset original")});
    // The starting number is set in the initializer list, before this connection exists, so it
    // does not close the alert.
    connect(this, &PropertyChangedBase::PropertyChanged, this, [this](const QString &propertyName) {
        if (propertyName == QLatin1String("SelectedNumber"))
            Close();
    });
}

// With 4 selected the result is 3; ResetNumber gives 25 when the reset entry is present and -1
// when it is not.
int RecipeServingsAlertViewModel::SelectedIndex() const
{
    for (qsizetype i = 0; i < _items.size(); ++i) {
        if (_items.at(i).first == _selectedNumber)
            return static_cast<int>(i);
    }
    return -1;
}

QVariantList RecipeServingsAlertViewModel::ItemList() const
{
    QVariantList list;
    for (const auto &[number, text] : _items)
        list.append(QVariantMap{{QStringLiteral("Number"), number}, {QStringLiteral("Text"), text}});
    return list;
}

} // namespace Orzola::ViewModels::Partials::Alerts
