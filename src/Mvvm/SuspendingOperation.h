#pragma once

#include "Mvvm/SuspendingDeferral.h"

#include <QDateTime>
#include <QObject>

namespace Orzola::Mvvm {

/// One suspension: it lasts until every deferral taken from it is complete, or until
/// its deadline.
class SuspendingOperation : public QObject
{
    Q_OBJECT

public:
    explicit SuspendingOperation(const QDateTime &deadline, QObject *parent = nullptr);

    QDateTime Deadline() const;
    SuspendingDeferral GetDeferral();
    bool IsComplete() const;

Q_SIGNALS:
    void Completed();

private:
    friend class SuspendingDeferral;
    void CompleteDeferral();

    QDateTime m_deadline;
    int m_pendingDeferrals = 0;
};

} // namespace Orzola::Mvvm
