/*
 * Declares a builder whose operations each fill the same private fields and return a reference to
 * it, for use as one chained expression ending in Build. The reference is to the builder itself,
 * so it must not be kept beyond the life of a temporary builder.
 */
#pragma once

#include "Services/Analytics/AnalyticsEvent.h"

#include <QString>

namespace Orzola {

/// Makes the events of the fixed analytics vocabulary: one operation, then Build().
class AnalyticsEventBuilder
{
public:
    AnalyticsEventBuilder &SignupFacebook();
    AnalyticsEventBuilder &SignupGoogle();
    AnalyticsEventBuilder &SignupEmail();
    AnalyticsEventBuilder &LoginFacebook();
    AnalyticsEventBuilder &LoginGoogle();
    AnalyticsEventBuilder &LoginEmail();
    AnalyticsEventBuilder &LogoutFacebook();
    AnalyticsEventBuilder &LogoutGoogle();
    AnalyticsEventBuilder &LogoutEmail();
    AnalyticsEventBuilder &Zof(const QString &source, const QString &recipeId);
    AnalyticsEventBuilder &Unzof(const QString &source, const QString &recipeId);
    AnalyticsEventBuilder &Collect(const QString &source, const QString &recipeId);
    AnalyticsEventBuilder &SearchQuery(const QString &searchString);
    AnalyticsEventBuilder &SearchFilter(const QString &filter_category, const QString &filterType);

    // Returns an independent copy; later operations do not change events already built.
    AnalyticsEvent Build() const;

private:
    // The one place where the operations write the three texts, always together, so no text of an
    // earlier operation is left over.
    AnalyticsEventBuilder &Set(const char *category, const char *action, const QString &label);

    QString _category;
    QString _action;
    QString _label;
    qint64 _value = 0;
};

} // namespace Orzola
