/*
 * Builds analytics hits as JSON and posts them to the configured endpoint. The public senders
 * differ only in the hit type and the fields they supply; Send puts the values stored by Configure
 * in front and hands the document to NetworkAccess. Configure therefore has to come before the
 * first hit, or its fields go out empty.
 */
#include "Platform/AnalyticsTracker.h"

#include "Platform/DeploymentSettings.h"
#include "Platform/NetworkAccess.h"
#include "Platform/PlatformLogging.h"
#include "Platform/Redaction.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace Orzola::Platform {

AnalyticsTracker &AnalyticsTracker::Default()
{
    static AnalyticsTracker tracker;
    return tracker;
}

void AnalyticsTracker::Configure(const QString &appName, const QString &appVersion, const QString &trackingId)
{
    m_appName = appName;
    m_appVersion = appVersion;
    m_trackingId = trackingId;
}

void AnalyticsTracker::SendView(const QString &screenName)
{
    Send(QStringLiteral("screenview"), nlohmann::ordered_json{{"screenName", screenName.toStdString()}});
}

void AnalyticsTracker::SendEvent(const QString &category, const QString &action, const QString &label, qint64 value)
{
    Send(QStringLiteral("event"), nlohmann::ordered_json{{"category", category.toStdString()},
                                                         {"action", action.toStdString()},
                                                         {"label", label.toStdString()},
                                                         {"value", value}});
}

void AnalyticsTracker::SendException(const QString &description, bool isFatal)
{
    Send(QStringLiteral("exception"),
         nlohmann::ordered_json{{"description", Redaction::Redact(description).toStdString()}, {"fatal", isFatal}});
}

// A template so that the header needs no JSON type; it can be defined here because its callers are
// all in this file.
template <typename TJson>
void AnalyticsTracker::Send(const QString &hitType, TJson hit)
{
    try {
        const QUrl endpoint(DeploymentSettings::Value(DeploymentKey::TRACKER_ENDPOINT));
        if (endpoint.isEmpty()) {
            return;
        }
        nlohmann::ordered_json document{{"trackingId", m_trackingId.toStdString()},
                                        {"appName", m_appName.toStdString()},
                                        {"appVersion", m_appVersion.toStdString()},
                                        {"hitType", hitType.toStdString()}};
        // update() overwrites equal keys, so a hit must not use one of the common names above,
        // such as "appName".
        document.update(hit);
        NetworkAccess::PostJson(endpoint, QByteArray::fromStdString(document.dump()));
    } catch (const std::exception &failure) {
        qCWarning(lcTracker) << "A hit could not be sent:" << failure.what();
    }
}

} // namespace Orzola::Platform
