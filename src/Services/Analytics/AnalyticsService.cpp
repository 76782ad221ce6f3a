/*
 * Passes analytics calls on to the process-wide tracker and to a telemetry client that this
 * service owns. An exception is first reduced to a type name and a message, and both receivers get
 * that same message. The telemetry client is created by the first exception or warning; page
 * visits and events do not need it.
 */
#include "Services/Analytics/AnalyticsService.h"

#include "Infrastructure/Exceptions/OrzolaException.h"
#include "Platform/AnalyticsTracker.h"
#include "Platform/TelemetryClient.h"
#include "Services/Server/HttpRequestException.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace Orzola {

namespace {

struct Description
{
    QString TypeName;
    QString Message;
};

// __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If demangling
// fails, the mangled name is used, so the type is still reported.
QString demangled(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

const QString withheldText = QStringLiteral("The text of this failure is not reported.");

// Only our own failures have texts written for a report; a library's text may quote what it
// was reading, a token or a file path included.
bool isOwn(const std::exception &exception)
{
    // The pointer casts give null instead of throwing when the type does not match, and they also
    // accept derived classes.
    return dynamic_cast<const OrzolaException *>(&exception) || dynamic_cast<const HttpRequestException *>(&exception);
}

// An exception_ptr can only be examined by rethrowing it. Catching by reference keeps the dynamic
// type, so typeid names the class actually thrown; something like a thrown int ends in the second
// handler as "unknown".
Description describe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &exception) {
        return {demangled(typeid(exception)), isOwn(exception) ? QString::fromUtf8(exception.what()) : withheldText};
    } catch (...) {
        return {QStringLiteral("unknown"), withheldText};
    }
}

} // namespace

AnalyticsService::AnalyticsService() = default;

// Defined here because unique_ptr needs the complete TelemetryClient to delete it, and the header
// only declares that class.
AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::SendPageVisit(const QString &name)
{
    Platform::AnalyticsTracker::Default().SendView(name);
}

void AnalyticsService::SendEvent(const AnalyticsEvent &name)
{
    Platform::AnalyticsTracker::Default().SendEvent(name.Category, name.Action, name.Label, name.Value);
}

void AnalyticsService::SendException(std::exception_ptr e)
{
    SendException(e, {});
}

void AnalyticsService::SendException(std::exception_ptr e, const QMap<QString, QString> &properties)
{
    // Rethrowing a null exception_ptr is undefined, so describe must not be reached with one.
    if (!e) {
        return;
    }
    const Description description = describe(e);
    // The tracker gets the message alone; the type name and the properties go only to the
    // telemetry client.
    Platform::AnalyticsTracker::Default().SendException(description.Message, false);
    getTelementryClient().TrackException(description.TypeName, description.Message, properties);
}

void AnalyticsService::SendWarning(const QString &message)
{
    getTelementryClient().TrackEvent(QStringLiteral("Warning"), {{QStringLiteral("message"), message}});
}

Platform::TelemetryClient &AnalyticsService::getTelementryClient()
{
    if (!_telemetryClient) {
        _telemetryClient = std::make_unique<Platform::TelemetryClient>();
    }
    return *_telemetryClient;
}

} // namespace Orzola
