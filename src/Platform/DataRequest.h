#pragma once

#include "Platform/DataPackage.h"

#include <QObject>

#include <memory>

namespace Orzola::Platform {

class DataRequestDeferral;

/// One share request: the handlers of DataRequested fill its package, at once or, holding a
/// deferral, a little later.
class DataRequest : public QObject, public std::enable_shared_from_this<DataRequest>
{
    Q_OBJECT

public:
    explicit DataRequest(QObject *parent = nullptr);
    ~DataRequest() override;

    DataPackage &Data();
    /// The request waits (within its bound) until every deferral taken is completed.
    std::shared_ptr<DataRequestDeferral> GetDeferral();
    int PendingDeferrals() const;

Q_SIGNALS:
    void DeferralsCompleted();

private:
    friend class DataRequestDeferral;
    void DeferralCompleted();

    DataPackage m_data;
    int m_pendingDeferrals = 0;
};

} // namespace Orzola::Platform
