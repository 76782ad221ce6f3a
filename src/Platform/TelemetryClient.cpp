/*
 * Wraps records in a JSON envelope and posts them to the configured endpoint. Initialize stores
 * the chosen collectors and builds the tags once; the Track methods shape their data and hand it
 * to Send, which adds the time, the key and the current tags. That state belongs to the process
 * and not to a client object, so separate clients send the same tags. Before Initialize has run,
 * tags are empty and page views are dropped.
 */
#include "Platform/TelemetryClient.h"

#include "Platform/DeploymentSettings.h"
#include "Platform/DeviceInformation.h"
#include "Platform/NetworkAccess.h"
#include "Platform/PlatformLogging.h"
#include "Platform/Redaction.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace Orzola::Platform {

namespace {

// Gives an object in the map's key order; redact changes the values, while the keys go out as
// given.
nlohmann::ordered_json toJson(const TelemetryClient::Properties &properties, bool redact)
{
    auto json = nlohmann::ordered_json::object();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        json[it.key().toStdString()] = (redact ? Redaction::Redact(it.value()) : it.value()).toStdString();
    }
    return json;
}

struct Collection
{
    TelemetryClient::Collectors collectors;
    nlohmann::ordered_json tags = nlohmann::ordered_json::object();
};

Collection &collection()
{
    static Collection state;
    return state;
}

} // namespace

void TelemetryClient::Initialize(Collectors collectors)
{
    Collection &state = collection();
    state.collectors = collectors;
    // Starting from an empty object drops the tags of an earlier call, so a collector left out
    // this time leaves nothing behind.
    state.tags = nlohmann::ordered_json::object();
    if (collectors.testFlag(DeviceMetadata)) {
        const DeviceInformation device;
        state.tags["device.os"] = device.OperatingSystem().toStdString();
        state.tags["device.osVersion"] = device.OperatingSystemVersion().toStdString();
        state.tags["device.model"] = device.SystemProductName().toStdString();
    }
    if (collectors.testFlag(Session)) {
        // Made here and not per record, so records share the identifier until Initialize runs
        // again.
        state.tags["session.id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    }
}

TelemetryClient::Collectors TelemetryClient::ActiveCollectors()
{
    return collection().collectors;
}

void TelemetryClient::TrackPageView(const QString &name)
{
    if (ActiveCollectors().testFlag(PageView)) {
        Send(QStringLiteral("PageView"), nlohmann::ordered_json{{"name", name.toStdString()}});
    }
}

void TelemetryClient::TrackException(const QString &typeName, const QString &message, const Properties &properties)
{
    Send(QStringLiteral("Exception"), nlohmann::ordered_json{{"typeName", typeName.toStdString()},
                                                             {"message", Redaction::Redact(message).toStdString()},
                                                             {"properties", toJson(properties, true)}});
}

void TelemetryClient::TrackEvent(const QString &name, const Properties &properties)
{
    Send(QStringLiteral("Event"),
         nlohmann::ordered_json{{"name", name.toStdString()}, {"properties", toJson(properties, false)}});
}

template <typename TJson>
void TelemetryClient::Send(const QString &recordType, TJson data)
{
    // Covers building, serialising and handing over the record, so a standard exception from these
    // steps ends as a log line.
    try {
        const QUrl endpoint(DeploymentSettings::Value(DeploymentKey::TELEMETRY_ENDPOINT));
        if (endpoint.isEmpty()) {
            return;
        }
        // Pairs that start with a string make nlohmann build an object here and not an array.
        const nlohmann::ordered_json envelope{
            {"name", recordType.toStdString()},
            {"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
            {"iKey", DeploymentSettings::Value(DeploymentKey::TELEMETRY_KEY).toStdString()},
            {"tags", collection().tags},
            {"data", data}};
        NetworkAccess::PostJson(endpoint, QByteArray::fromStdString(envelope.dump()));
    } catch (const std::exception &failure) {
        qCWarning(lcTelemetry) << "A record could not be sent:" << failure.what();
    }
}

} // namespace Orzola::Platform
