#pragma once

#include "Platform/DataPackage.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>

namespace Orzola::Platform {

class DataRequest;

/// The share contract of the window: ShowShareUI asks the active screen for its content
/// (DataRequested), waits for it within a bound, and hands it to the share sheet.
class DataTransferManager : public QObject
{
    Q_OBJECT

public:
    using Presenter = std::function<void(const DataPackage &)>;
    static constexpr std::chrono::milliseconds DefaultDeferralTimeout{10000};

    static DataTransferManager *GetForCurrentView();

    /// Starts the share; nothing is shown when no handler offered anything.
    static void ShowShareUI();
    QCoro::Task<> ShowShareUIAsync();

    /// Who shows the share sheet (the application's dialog); nothing is shown without one.
    void SetShareUIPresenter(Presenter presenter);
    /// How long a handler holding a deferral is waited for.
    void SetDeferralTimeout(std::chrono::milliseconds timeout);

Q_SIGNALS:
    void DataRequested(Orzola::Platform::DataRequest *request);

private:
    explicit DataTransferManager(QObject *parent = nullptr);

    Presenter m_presenter;
    std::chrono::milliseconds m_deferralTimeout = DefaultDeferralTimeout;
};

} // namespace Orzola::Platform
