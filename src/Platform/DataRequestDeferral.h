#pragma once

#include <memory>

namespace Orzola::Platform {

class DataRequest;

/// Holds a share request open while its handler fills the package asynchronously.
/// Completing it a second time, or after the request has been given up, is harmless.
class DataRequestDeferral
{
public:
    explicit DataRequestDeferral(std::shared_ptr<DataRequest> request);
    ~DataRequestDeferral();
    DataRequestDeferral(const DataRequestDeferral &) = delete;
    DataRequestDeferral &operator=(const DataRequestDeferral &) = delete;

    void Complete();

private:
    std::shared_ptr<DataRequest> m_request;
};

} // namespace Orzola::Platform
