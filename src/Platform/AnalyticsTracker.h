#pragma once

#include <QString>

namespace Orzola::Platform {

/// Our web-analytics tracker: each hit goes as one JSON document to the tracker endpoint
/// of the deployment settings, in the background. Nothing is sent while no endpoint is
/// configured, and no hit ever throws into its caller.
class AnalyticsTracker
{
public:
    /// The shared tracker that the application configures at start.
    static AnalyticsTracker &Default();

    void Configure(const QString &appName, const QString &appVersion, const QString &trackingId);

    void SendView(const QString &screenName);
    void SendEvent(const QString &category, const QString &action, const QString &label, qint64 value);
    /// The description is redacted before it is sent.
    void SendException(const QString &description, bool isFatal);

private:
    template <typename TJson>
    void Send(const QString &hitType, TJson hit);

    QString m_appName;
    QString m_appVersion;
    QString m_trackingId;
};

} // namespace Orzola::Platform
