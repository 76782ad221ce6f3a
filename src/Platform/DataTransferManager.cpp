/*
 * Carries one share from asking to showing. A fresh request goes out to the handlers, which fill
 * its package during the emit or take a deferral; the coroutine then waits for the deferrals or
 * the timeout, and the presenter gets whatever the package holds by then.
 */
#include "Platform/DataTransferManager.h"

#include "Platform/DataRequest.h"
#include "Platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QCoroSignal>

#include <exception>
#include <memory>

namespace Orzola::Platform {

namespace {

// Started and left: whatever fails is logged, never thrown into the event loop.
QCoro::Task<> showDetached(DataTransferManager *manager)
{
    try {
        QCoro::Task<> shown = manager->ShowShareUIAsync();
        co_await shown;
    } catch (const std::exception &e) {
        qCWarning(lcShare) << "Sharing failed:" << e.what();
    } catch (...) {
        qCWarning(lcShare) << "Sharing failed";
    }
}

} // namespace

DataTransferManager::DataTransferManager(QObject *parent)
    : QObject(parent)
{
}

DataTransferManager *DataTransferManager::GetForCurrentView()
{
    // Made on the first call and owned by the application object, which has to exist by then.
    static DataTransferManager *manager = new DataTransferManager(QCoreApplication::instance());
    return manager;
}

void DataTransferManager::ShowShareUI()
{
    showDetached(GetForCurrentView());
}

QCoro::Task<> DataTransferManager::ShowShareUIAsync()
{
    const auto request = std::make_shared<DataRequest>();
    Q_EMIT DataRequested(request.get());
    // A deferral taken and completed during the emit leaves the count at 0. Waiting then would
    // miss the signal already sent and cost the whole timeout, 10 seconds by default.
    if (request->PendingDeferrals() > 0) {
        // A handler that never completes its deferral costs the bound, not the sheet.
        const auto completed = co_await qCoro(request.get(), &DataRequest::DeferralsCompleted, m_deferralTimeout);
        if (!completed) {
            qCWarning(lcShare) << "A share handler did not complete in time; sharing what it gave";
        }
    }
    const DataPackage package = request->Data();
    if (!package.IsEmpty() && m_presenter) {
        m_presenter(package);
    }
}

void DataTransferManager::SetShareUIPresenter(Presenter presenter)
{
    m_presenter = std::move(presenter);
}

void DataTransferManager::SetDeferralTimeout(std::chrono::milliseconds timeout)
{
    m_deferralTimeout = timeout;
}

} // namespace Orzola::Platform
