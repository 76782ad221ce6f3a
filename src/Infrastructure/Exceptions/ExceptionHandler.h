#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <exception>
#include <functional>

namespace Orzola {

/// The failure policy: turns a failure that nobody caught into the server-error or
/// network-error alert and reports what is neither a known server failure nor a network
/// failure. A failure of the local storage is told as such, as no service failed: a full disk
/// once while it stays full, with nothing of what comes of it (a local storage failure met while
/// the disk is full is not told); a busy, read-only or damaged database; settings that cannot be
/// kept (once). So is a change the service refused (RefusedException); a SessionEndedException
/// ends the sign-in instead. What it needs of the running
/// application comes through hooks that the application object sets, so this layer knows no service.
class ExceptionHandler
{
public:
    struct Hooks
    {
        std::function<bool()> IsInternetAvailable;
        std::function<void(std::exception_ptr, const QMap<QString, QString> &)> Report;
        /// Ends the sign-in whose token (its SessionEndedException::TokenDigest) the service
        /// refused, when that is the sign-in of now; without it, that failure is a server error.
        std::function<void(const QByteArray &refusedToken)> EndSession;
    };

    /// The text of the error alert for a local storage that has no room left.
    static inline const QString StorageFullMessage =
        QStringLiteral("This device's storage is full, so Orzola cannot keep its data. Free some space, then "
                       "start Orzola again.");

    /// The text of the error alert for a database that another program keeps busy.
    static inline const QString StorageBusyMessage =
        QStringLiteral("This device's storage is busy, so Orzola could not use its data just now. Please try again "
                       "in a moment.");

    /// The text of the error alert for a database or data folder that cannot be written.
    static inline const QString StorageReadOnlyMessage =
        QStringLiteral("This device's storage is read-only, so Orzola cannot keep its data. Allow Orzola to write "
                       "to its folder, then start Orzola again.");

    /// The text of the error alert for a database found damaged while it is used.
    static inline const QString StorageDamagedMessage =
        QStringLiteral("The data Orzola keeps on this device is damaged. Orzola makes it anew when you start it "
                       "again.");

    /// The text of the error alert for a settings file that cannot be read or written.
    static inline const QString SettingsNotKeptMessage =
        QStringLiteral("Orzola cannot use its settings file on this device, so it goes on with its usual settings "
                       "and cannot keep your changes to them.");

    /// The text of the error alert for a change that the service refused.
    static inline const QString ChangeRefusedMessage =
        QStringLiteral("Orzola's kitchen did not accept this change, so it was not made.");

    /// Also starts the policy afresh: no full disk is known yet.
    static void SetHooks(Hooks hooks);

    /// Decides on the UI thread and returns after the decision ran there. Without a
    /// container (nothing of the application runs yet, or no more) the failure is logged
    /// and dropped. An alert that no screen would take yet is kept for TellUntold.
    static void HandleException(std::exception_ptr ex);
    /// Publishes the alert kept while no screen listened, once; a screen calls it when it
    /// starts listening.
    static void TellUntold();
    static void SendException(std::exception_ptr ex);
    static void SendException(std::exception_ptr ex, const QMap<QString, QString> &properties);

    /// Makes HandleException the MVVM layer's failure hook and SendException its report hook,
    /// and has a full disk met by a write of the settings or the application's files handled, and
    /// settings that cannot be kept.
    static void Install();
};

} // namespace Orzola
