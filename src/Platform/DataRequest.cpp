/*
 * Counts the deferrals handed out for a share request and signals when the last one completes.
 */
#include "Platform/DataRequest.h"

#include "Platform/DataRequestDeferral.h"

namespace Orzola::Platform {

DataRequest::DataRequest(QObject *parent)
    : QObject(parent)
{
}

DataRequest::~DataRequest() = default;

DataPackage &DataRequest::Data()
{
    return m_data;
}

std::shared_ptr<DataRequestDeferral> DataRequest::GetDeferral()
{
    ++m_pendingDeferrals;
    // shared_from_this needs a shared_ptr to own the request already; the deferral then keeps it
    // alive.
    return std::make_shared<DataRequestDeferral>(shared_from_this());
}

int DataRequest::PendingDeferrals() const
{
    return m_pendingDeferrals;
}

void DataRequest::DeferralCompleted()
{
    if (m_pendingDeferrals > 0 && --m_pendingDeferrals == 0) {
        Q_EMIT DeferralsCompleted();
    }
}

} // namespace Orzola::Platform
