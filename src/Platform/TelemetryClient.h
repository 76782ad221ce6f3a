#pragma once

#include <QMap>
#include <QString>

namespace Orzola::Platform {

/// Our telemetry client: each record goes as one JSON envelope, with the instrumentation key,
/// to the telemetry endpoint of the deployment settings, in the background. Nothing is sent
/// while no endpoint is configured, and no record ever throws into its caller.
class TelemetryClient
{
public:
    using Properties = QMap<QString, QString>;

    /// The message and the property values are redacted before they are sent.
    void TrackException(const QString &typeName, const QString &message, const Properties &properties);
    void TrackEvent(const QString &name, const Properties &properties);

private:
    template<typename TJson>
    void Send(const QString &recordType, TJson data);
};

} // namespace Orzola::Platform
