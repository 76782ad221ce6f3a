#pragma once

#include "Services/Analytics/AnalyticsEvent.h"

#include <QMap>
#include <QString>

#include <exception>

namespace Orzola {

/// Page visits and events go to the web-analytics tracker; exceptions to the tracker and the
/// telemetry client; warnings to the telemetry client.
class IAnalyticsService
{
public:
    virtual ~IAnalyticsService() = default;

    virtual void SendPageVisit(const QString &name) = 0;
    virtual void SendEvent(const AnalyticsEvent &name) = 0;
    virtual void SendException(std::exception_ptr e) = 0;
    virtual void SendException(std::exception_ptr e, const QMap<QString, QString> &properties) = 0;
    virtual void SendWarning(const QString &message) = 0;
};

} // namespace Orzola
