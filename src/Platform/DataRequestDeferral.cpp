/*
 * Passes a deferral's completion to its request at most once.
 */
#include "Platform/DataRequestDeferral.h"

#include "Platform/DataRequest.h"

namespace Orzola::Platform {

DataRequestDeferral::DataRequestDeferral(std::shared_ptr<DataRequest> request)
    : m_request(std::move(request))
{
}

DataRequestDeferral::~DataRequestDeferral() = default;

void DataRequestDeferral::Complete()
{
    // Emptying m_request first makes a second call do nothing.
    if (const std::shared_ptr<DataRequest> request = std::exchange(m_request, nullptr)) {
        request->DeferralCompleted();
    }
}

} // namespace Orzola::Platform
