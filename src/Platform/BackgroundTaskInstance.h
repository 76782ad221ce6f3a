#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace Orzola::Platform {

/// What started an app-service task: the service asked for and the voice command it answers.
struct AppServiceTriggerDetails
{
    QString Name;
    QString CommandName;
};

/// One run of a background task: what triggered it, and its cancellation by the host.
class BackgroundTaskInstance : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundTaskInstance(std::optional<AppServiceTriggerDetails> triggerDetails = std::nullopt,
                                    QObject *parent = nullptr);

    /// None for a time trigger.
    const std::optional<AppServiceTriggerDetails> &TriggerDetails() const { return m_triggerDetails; }

    bool IsCanceled() const { return m_canceled; }
    /// Tells the task to end; only the first call counts.
    void Cancel();

Q_SIGNALS:
    void Canceled();

private:
    std::optional<AppServiceTriggerDetails> m_triggerDetails;
    bool m_canceled = false;
};

} // namespace Orzola::Platform
