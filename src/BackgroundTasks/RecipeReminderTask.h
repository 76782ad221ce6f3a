#pragma once

#include "Platform/ApplicationLauncher.h"
#include "Platform/IBackgroundTask.h"

#include <QDBusConnection>
#include <QString>

namespace Orzola::BackgroundTasks {

/// Reminds the user of the last recipe opened in detail ("rr.zof", written on suspension) by a
/// notification whose default action opens that recipe.
class RecipeReminderTask : public Platform::IBackgroundTask
{
public:
    /// launch starts the application with the notification's argument; by default this executable.
    explicit RecipeReminderTask(
        Platform::ApplicationLauncher::Launch launch = Platform::ApplicationLauncher::LaunchExecutable,
        QDBusConnection bus = QDBusConnection::sessionBus());

    /// Ends when the notification has ended; never fails.
    QCoro::Task<> Run(Platform::BackgroundTaskInstance &taskInstance) override;

    /// Whether a notification server runs for the user.
    bool canSendToasts() const;

    /// A larger reminder file is not a recipe the application wrote.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;
    static constexpr int ExpireTimeoutMs = 3 * 60 * 60 * 1000;
    /// "recipe/" and the identifier; "recipe/" alone (Home) for one that is no recipe identifier.
    static QString LaunchArgument(const QString &serverId);
    /// The notification as a toast document: launch argument, "Recipe Reminder" and the name.
    static QString ToastDocument(const QString &launchArgument, const QString &name);
    /// Where the document of the latest reminder is kept.
    static QString ToastDocumentPath();

private:
    Platform::ApplicationLauncher::Launch m_launch;
    QDBusConnection m_bus;
};

} // namespace Orzola::BackgroundTasks
