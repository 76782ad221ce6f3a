/*
 * Turns each named operation into a category, an action and a label, which Set stores and Build
 * copies into an event. The operations return the builder itself, so Build can be chained onto
 * them. They do not add up: a second operation overwrites all three texts of the first.
 */
#include "Services/Analytics/AnalyticsEventBuilder.h"

namespace Orzola {

namespace {

// Shared by the operations of a group so that their events carry an identical category.
constexpr auto accounts = "Accounts";
constexpr auto recipes = "Recipes";
constexpr auto search = "Search";

// The source "List" and the id "42" give "List - 42". Nothing is escaped, so a part that contains
// " - " itself cannot be told apart in the label.
QString joined(const QString &first, const QString &second)
{
    return first + QStringLiteral(" - ") + second;
}

} // namespace

AnalyticsEventBuilder &AnalyticsEventBuilder::SignupFacebook()
{
    return Set(accounts, "Signup", QStringLiteral("Facebook"));
}
AnalyticsEventBuilder &AnalyticsEventBuilder::SignupGoogle()
{
    return Set(accounts, "Signup", QStringLiteral("Google"));
}
AnalyticsEventBuilder &AnalyticsEventBuilder::SignupEmail()
{
    return Set(accounts, "Signup", QStringLiteral("Email"));
}
AnalyticsEventBuilder &AnalyticsEventBuilder::LoginFacebook()
{
    return Set(accounts, "Login", QStringLiteral("Facebook"));
}
AnalyticsEventBuilder &AnalyticsEventBuilder::LoginGoogle()
{
    return Set(accounts, "Login", QStringLiteral("Google"));
}
AnalyticsEventBuilder &AnalyticsEventBuilder::LoginEmail()
{
    return Set(accounts, "Login", QStringLiteral("Email"));
}
AnalyticsEventBuilder &AnalyticsEventBuilder::LogoutFacebook()
{
    return Set(accounts, "Logout", QStringLiteral("Facebook"));
}
AnalyticsEventBuilder &AnalyticsEventBuilder::LogoutGoogle()
{
    return Set(accounts, "Logout", QStringLiteral("Google"));
}
AnalyticsEventBuilder &AnalyticsEventBuilder::LogoutEmail()
{
    return Set(accounts, "Logout", QStringLiteral("Email"));
}

AnalyticsEventBuilder &AnalyticsEventBuilder::Zof(const QString &source, const QString &recipeId)
{
    return Set(recipes, "Zof", joined(source, recipeId));
}

AnalyticsEventBuilder &AnalyticsEventBuilder::Unzof(const QString &source, const QString &recipeId)
{
    return Set(recipes, "Unzof", joined(source, recipeId));
}

AnalyticsEventBuilder &AnalyticsEventBuilder::Collect(const QString &source, const QString &recipeId)
{
    return Set(recipes, "Collect", joined(source, recipeId));
}

// The search text becomes the label exactly as passed in, without trimming or shortening.
AnalyticsEventBuilder &AnalyticsEventBuilder::SearchQuery(const QString &searchString)
{
    return Set(search, "Search Query", searchString);
}

AnalyticsEventBuilder &AnalyticsEventBuilder::SearchFilter(const QString &filter_category, const QString &filterType)
{
    return Set(search, "Search Filter", joined(filter_category, filterType));
}

// Leaves the builder unchanged, so calling it again gives an equal event. Before any operation the
// texts are empty and the value is 0.
AnalyticsEvent AnalyticsEventBuilder::Build() const
{
    return AnalyticsEvent{_category, _action, _label, _value};
}

// Category and action are read as Latin-1, so the literals passed here have to stay within that
// range. _value is left alone.
AnalyticsEventBuilder &AnalyticsEventBuilder::Set(const char *category, const char *action, const QString &label)
{
    _category = QString::fromLatin1(category);
    _action = QString::fromLatin1(action);
    _label = label;
    return *this;
}

} // namespace Orzola
