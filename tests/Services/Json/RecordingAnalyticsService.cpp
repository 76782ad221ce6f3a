/*
 * Keeps sends in memory for tests to inspect. A warning leaves its message in Warnings; the other
 * sends leave just a method name in OtherSends, so both SendException overloads look the same
 * there.
 */
#include "RecordingAnalyticsService.h"

namespace Orzola {

void RecordingAnalyticsService::SendPageVisit(const QString &)
{
    OtherSends.append(QStringLiteral("SendPageVisit"));
}

void RecordingAnalyticsService::SendEvent(const AnalyticsEvent &)
{
    OtherSends.append(QStringLiteral("SendEvent"));
}

void RecordingAnalyticsService::SendException(std::exception_ptr)
{
    OtherSends.append(QStringLiteral("SendException"));
}

void RecordingAnalyticsService::SendException(std::exception_ptr, const QMap<QString, QString> &)
{
    OtherSends.append(QStringLiteral("SendException"));
}

void RecordingAnalyticsService::SendWarning(const QString &message)
{
    Warnings.append(message);
}

} // namespace Orzola
