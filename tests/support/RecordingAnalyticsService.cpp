/*
 * Stores what it is given in public members that a test reads directly, and passes nothing on.
 * Warnings stay out of OtherSends, so a test can check that nothing but warnings was sent.
 */
#include "support/RecordingAnalyticsService.h"

namespace Orzola {

void RecordingAnalyticsService::SendPageVisit(const QString &name)
{
    PageVisits.append(name);
    OtherSends.append(QStringLiteral("SendPageVisit"));
}

void RecordingAnalyticsService::SendEvent(const AnalyticsEvent &name)
{
    OtherSends.append(QStringLiteral("SendEvent"));
    Events.append(name);
}

QStringList RecordingAnalyticsService::DescribedEvents() const
{
    QStringList described;
    for (const AnalyticsEvent &event : Events)
        described.append(event.Category + u'|' + event.Action + u'|' + event.Label);
    return described;
}

void RecordingAnalyticsService::SendException(std::exception_ptr e)
{
    // The empty braces choose the overload with properties, so an exception sent without any also
    // clears LastProperties.
    SendException(std::move(e), {});
}

void RecordingAnalyticsService::SendException(std::exception_ptr, const QMap<QString, QString> &properties)
{
    OtherSends.append(QStringLiteral("SendException"));
    ++Exceptions;
    LastProperties = properties;
}

void RecordingAnalyticsService::SendWarning(const QString &message)
{
    Warnings.append(message);
}

} // namespace Orzola
