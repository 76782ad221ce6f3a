/*
 * Offers the app invitation through the platform's share UI, one request at a time. Invite()
 * publishes the clear message, connects to the data transfer manager and shows the UI;
 * OnDataRequested() fills in the package, drops the connection and publishes the readd message.
 * The event aggregator is optional: without it sharing works the same, but neither message is
 * sent.
 */
#include "Views/InvitationSharer.h"

#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Platform/DataRequest.h"
#include "Platform/DataRequestDeferral.h"
#include "Platform/DataTransferManager.h"
#include "ViewModels/AppInvitation.h"
#include "Views/ViewsLogging.h"

#include <exception>
#include <utility>

namespace Orzola::Views {

InvitationSharer::InvitationSharer(QObject *parent)
    : QObject(parent)
{
}

InvitationSharer::~InvitationSharer()
{
    if (m_dataRequested) {
        disconnect(m_dataRequested);
    }
}

void InvitationSharer::SetEventAggregator(std::shared_ptr<Mvvm::EventAggregator> eventAggregator)
{
    m_eventAggregator = std::move(eventAggregator);
}

void InvitationSharer::Invite()
{
    if (m_eventAggregator) {
        m_eventAggregator->PublishOnUIThread(DataRequestedClearMessage{});
    }
    m_dataTransferManager = Platform::DataTransferManager::GetForCurrentView();
    // An earlier Invite() may have ended without a data request and left its connection in place.
    // Kept, it would run the handler twice for one request.
    if (m_dataRequested) {
        disconnect(m_dataRequested);
    }
    m_dataRequested = connect(m_dataTransferManager, &Platform::DataTransferManager::DataRequested, this,
                              &InvitationSharer::OnDataRequested);
    Platform::DataTransferManager::ShowShareUI();
}

void InvitationSharer::OnDataRequested(Platform::DataRequest *request)
{
    const auto deferral = request->GetDeferral();
    try {
        // Built in full before the first field is assigned, so if this throws, the request's data
        // is still untouched.
        const Platform::DataPackage invitation = ViewModels::AppInvitation::Package();
        Platform::DataPackage &data = request->Data();
        data.Title = invitation.Title;
        data.Html = invitation.Html;
        data.Text = invitation.Text;
        data.WebLink = invitation.WebLink;
    } catch (const std::exception &e) {
        qCWarning(lcShell) << "The invitation is incomplete:" << e.what();
    }
    // Reached after a caught exception too, since that is only logged: the request is completed
    // and the connection dropped in both cases.
    deferral->Complete();
    if (m_dataTransferManager) {
        disconnect(m_dataRequested);
        m_dataRequested = {};
    }
    if (m_eventAggregator) {
        m_eventAggregator->PublishOnUIThread(DataRequestedReaddMessage{});
    }
}

} // namespace Orzola::Views
