#pragma once

#include "Services/Analytics/IAnalyticsService.h"

#include <QList>
#include <QMap>
#include <QStringList>

namespace Orzola {

/// Keeps what is sent to analytics so that a test can read it back.
class RecordingAnalyticsService : public IAnalyticsService
{
public:
    void SendPageVisit(const QString &name) override;
    void SendEvent(const AnalyticsEvent &name) override;
    void SendException(std::exception_ptr e) override;
    void SendException(std::exception_ptr e, const QMap<QString, QString> &properties) override;
    void SendWarning(const QString &message) override;

    /// The events sent so far, each as "Category|Action|Label".
    QStringList DescribedEvents() const;

    QStringList Warnings;
    QStringList PageVisits;
    /// Everything other than warnings, by operation name.
    QStringList OtherSends;
    QList<AnalyticsEvent> Events;
    int Exceptions = 0;
    QMap<QString, QString> LastProperties;
};

} // namespace Orzola
