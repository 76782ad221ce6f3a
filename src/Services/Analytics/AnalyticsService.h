#pragma once

#include "Services/Analytics/IAnalyticsService.h"

#include <memory>

namespace Orzola::Platform {
class TelemetryClient;
}

namespace Orzola {

/// Sends page visits and events to the shared web-analytics tracker, exceptions to the tracker
/// and the telemetry client, and warnings to the telemetry client.
class AnalyticsService : public IAnalyticsService
{
public:
    AnalyticsService();
    ~AnalyticsService() override;

    void SendPageVisit(const QString &name) override;
    void SendEvent(const AnalyticsEvent &name) override;
    void SendException(std::exception_ptr e) override;
    void SendException(std::exception_ptr e, const QMap<QString, QString> &properties) override;
    void SendWarning(const QString &message) override;

private:
    Platform::TelemetryClient &getTelementryClient();

    std::unique_ptr<Platform::TelemetryClient> _telemetryClient;
};

} // namespace Orzola
