#pragma once

#include <QObject>
#include <QtGlobal>

namespace Orzola {

// The enumerations several layers share. They live in a namespace of their own so that its
// meta-object (member names for QML and for lookup by name) stays the only one of its kind.
namespace Enumerations {
Q_NAMESPACE

/// The unit system whose quantities a recipe shows.
enum class MeasureUnits : qint32 {
    Imperial = 0,
    Metric = 1,
};
Q_ENUM_NS(MeasureUnits)

/// The kinds of search filter.
enum class FilterTypes : qint32 {
    All = 0,
    DietPref = 1,
    PrepTime = 2,
    Cuisines = 3,
    Courses = 4,
    Nutrition = 5,
    Tastes = 6,
    Techniques = 7,
};
Q_ENUM_NS(FilterTypes)

/// The pages of the settings menu; the settings screen finds a page by its member's name.
enum class MenuSettingsPages : qint32 {
    MyAccount = 0,
    DietaryPreferences = 1,
    AboutOrzola = 2,
    Feedback = 3,
};
Q_ENUM_NS(MenuSettingsPages)

/// The state of the recipe screen's tab panel.
enum class RecipeDetailTabState : qint32 {
    Minimized = 0,
    Open = 1,
    Maximized = 2,
};
Q_ENUM_NS(RecipeDetailTabState)

} // namespace Enumerations

using Enumerations::FilterTypes;
using Enumerations::MeasureUnits;
using Enumerations::MenuSettingsPages;
using Enumerations::RecipeDetailTabState;

} // namespace Orzola
