#pragma once

#include <QFlags>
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

    /// What the client collects of its own accord, besides the records it is given.
    enum Collector {
        DeviceMetadata = 1,
        Session = 4,
        PageView = 8,
        UnhandledException = 16,
    };
    Q_DECLARE_FLAGS(Collectors, Collector)

    /// Process-wide: device metadata adds the operating system and device to every envelope,
    /// a session gives every envelope of this process one session identifier, page views are
    /// recorded through TrackPageView. Unhandled failures already reach TrackException through
    /// the application's failure policy. Returns at once; nothing here waits for the network.
    static void Initialize(Collectors collectors);
    static Collectors ActiveCollectors();

    /// Sent only while page views are collected.
    void TrackPageView(const QString &name);

    /// The message and the property values are redacted before they are sent.
    void TrackException(const QString &typeName, const QString &message, const Properties &properties);
    void TrackEvent(const QString &name, const Properties &properties);

private:
    template <typename TJson>
    void Send(const QString &recordType, TJson data);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TelemetryClient::Collectors)

} // namespace Orzola::Platform
