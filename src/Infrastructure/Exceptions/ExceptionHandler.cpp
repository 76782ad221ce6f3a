#include "Infrastructure/Exceptions/ExceptionHandler.h"

#include "Infrastructure/Exceptions/NetworkException.h"
#include "Infrastructure/Exceptions/RefusedException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Infrastructure/Exceptions/SessionEndedException.h"
#include "Infrastructure/InfrastructureLogging.h"
#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Models/Messages/DisplayErrorMessage.h"
#include "Models/Messages/NetworkErrorMessage.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/IoC.h"
#include "Mvvm/StartUpStage.h"
#include "Platform/LocalFiles.h"
#include "Platform/LocalSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <optional>
#include <typeinfo>
#include <utility>

namespace Orzola {

namespace {

ExceptionHandler::Hooks &hooks()
{
    static ExceptionHandler::Hooks instance;
    return instance;
}

template <typename TException>
bool isA(std::exception_ptr ex)
{
    try {
        std::rethrow_exception(ex);
    } catch (const TException &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The digest of the token that a SessionEndedException says the service refused.
std::optional<QByteArray> refusedTokenOf(std::exception_ptr ex)
{
    try {
        std::rethrow_exception(ex);
    } catch (const SessionEndedException &e) {
        return e.RefusedToken();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<StorageException> storageFailureOf(std::exception_ptr ex)
{
    try {
        std::rethrow_exception(ex);
    } catch (const StorageException &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

bool isStorageFull(std::exception_ptr ex)
{
    const std::optional<StorageException> failure = storageFailureOf(ex);
    return failure && failure->IsStorageFull();
}

// While local storage is full, what fails there follows from it (the tables of a database that
// could not be made, a file not written): the user hears of the full disk once, and of nothing
// that comes of it. Once there is room again, a failure is told for what it is, a full disk again
// too. Made afresh with the hooks, at the application's start.
std::atomic<bool> storageFound{false};
std::atomic<bool> storageFullTold{false};
std::atomic<bool> settingsNotKeptTold{false};

// Whether a folder that holds the application's data, its database or its settings has no room.
bool storageStillFull()
{
    for (const QString &folder : {QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
                                  QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                  QFileInfo(Db::FullPath()).absolutePath()}) {
        if (!folder.isEmpty() && Platform::LocalFiles::IsFull(folder))
            return true;
    }
    return false;
}

// The text of the alert for a failure of the local storage; empty where it is told as any other.
QString storageMessageOf(const StorageException &failure)
{
    if (failure.IsStorageFull())
        return ExceptionHandler::StorageFullMessage;
    if (failure.IsBusy())
        return ExceptionHandler::StorageBusyMessage;
    if (failure.IsReadOnly())
        return ExceptionHandler::StorageReadOnlyMessage;
    if (failure.IsUnreadableFile())
        return ExceptionHandler::StorageDamagedMessage;
    if (failure.IsSettingsNotKept())
        return ExceptionHandler::SettingsNotKeptMessage;
    return {};
}

// A failure met where no caller could show an alert, handled on the next turn of the event loop.
void handleLater(StorageException failure)
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [failure] { ExceptionHandler::HandleException(std::make_exception_ptr(failure)); },
            Qt::QueuedConnection);
    }
}

// The type only: a failure's text may hold what must not reach a log.
const char *typeOf(std::exception_ptr ex)
{
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception &e) {
        return typeid(e).name();
    } catch (...) {
        return "an unknown failure";
    }
}

// The alert of a failure that came while no screen listened (at start, before the first one).
std::function<void()> &untold()
{
    static std::function<void()> instance;
    return instance;
}

template <typename TMessage>
void tell(Mvvm::EventAggregator &eventAggregator, const TMessage &message)
{
    if (eventAggregator.IsHandled<TMessage>()) {
        eventAggregator.PublishOnUIThread(message);
        return;
    }
    // The first one stays: it says best what went wrong.
    if (!untold()) {
        qCInfo(lcFailures) << "No screen shows the alert yet: it waits for the first one";
        untold() = [message] {
            if (Mvvm::IoC::TryContainer()) {
                Mvvm::IoC::Get<Mvvm::EventAggregator>()->PublishOnUIThread(message);
            }
        };
    }
}

bool applicationRuns(const char *what, std::exception_ptr ex)
{
    if (Mvvm::IoC::TryContainer()) {
        return true;
    }
    qCWarning(lcFailures) << "No application container:" << what << "of" << typeOf(ex) << "dropped";
    return false;
}

} // namespace

void ExceptionHandler::SetHooks(Hooks hooks)
{
    ::Orzola::hooks() = std::move(hooks);
    storageFound = false;
    storageFullTold = false;
    settingsNotKeptTold = false;
}

void ExceptionHandler::HandleException(std::exception_ptr ex)
{
    const auto decide = [ex] {
        if (!applicationRuns("the alert", ex)) {
            return;
        }
        // The user hears of the ended sign-in instead of a server failure.
        if (const std::optional<QByteArray> refused = refusedTokenOf(ex); hooks().EndSession && refused) {
            hooks().EndSession(*refused);
            return;
        }
        const auto eventAggregator = Mvvm::IoC::Get<Mvvm::EventAggregator>();
        if (const std::optional<StorageException> storage = storageFailureOf(ex)) {
            if (storageFound && storageStillFull()) {
                if (!storage->IsStorageFull() || storageFullTold.exchange(true)) {
                    qCInfo(lcFailures) << "Local storage failed again while it is full; the user knows";
                    return;
                }
            } else if (storageFound) {
                storageFound = storage->IsStorageFull();
                storageFullTold = false;
            }
            const QString message = storageMessageOf(*storage);
            if (storage->IsStorageFull()) {
                storageFullTold = true;
                qCWarning(lcFailures) << "The local storage is full";
            } else if (storage->IsSettingsNotKept() && settingsNotKeptTold.exchange(true)) {
                return;
            } else if (!message.isEmpty()) {
                qCWarning(lcFailures) << "The local storage failed; the user is told";
            }
            // A damaged file may come of a fault of ours: it is reported as well.
            if (storage->IsUnreadableFile())
                SendException(ex);
            if (!message.isEmpty()) {
                tell(*eventAggregator, DisplayErrorMessage{message});
                return;
            }
        }
        // The service did answer: the user learns that the change was not taken, not that
        // nobody answered.
        if (isA<RefusedException>(ex)) {
            tell(*eventAggregator, DisplayErrorMessage{ChangeRefusedMessage});
            return;
        }
        const auto &isInternetAvailable = hooks().IsInternetAvailable;
        const bool online = !isInternetAvailable || isInternetAvailable();
        if (online && !isA<NetworkException>(ex)) {
            if (!isA<ServerException>(ex)) {
                SendException(ex);
            }
            tell(*eventAggregator, ServerErrorMessage{});
        } else {
            tell(*eventAggregator, NetworkErrorMessage{});
        }
    };
    // Noted before any decision runs: at start they all wait for the first screen, and the
    // failures that follow from a full disk may have been handed over first.
    if (isStorageFull(ex)) {
        storageFound = true;
    }
    // A failure met on the way to the first screen is told once that screen is drawn.
    Mvvm::Execute::OnUIThread([decide] { Mvvm::StartUpStage::AfterFirstScreen(decide); });
}

void ExceptionHandler::TellUntold()
{
    if (const std::function<void()> told = std::exchange(untold(), {})) {
        told();
    }
}

void ExceptionHandler::SendException(std::exception_ptr ex)
{
    SendException(ex, {});
}

void ExceptionHandler::SendException(std::exception_ptr ex, const QMap<QString, QString> &properties)
{
    if (!applicationRuns("the report", ex) || !hooks().Report) {
        return;
    }
    hooks().Report(ex, properties);
}

void ExceptionHandler::Install()
{
    Mvvm::Execute::SetFailureHook(&ExceptionHandler::HandleException);
    Mvvm::Execute::SetReportHook([](std::exception_ptr ex) { SendException(ex); });
    // The settings and the application's files are written where no caller could show an alert.
    // Known at once, as the writer's own failure may follow; decided later, as the writer holds
    // locks (the settings' one) that an alert may need.
    Platform::LocalSettings::SetNotKeptHook([] {
        handleLater(StorageException::SettingsNotKept(QStringLiteral("The settings file cannot be read or written.")));
    });
    Platform::LocalFiles::SetStorageFullHook([] {
        storageFound = true;
        handleLater(StorageException::StorageFull(QStringLiteral("A file of the application cannot be written.")));
    });
}

} // namespace Orzola
