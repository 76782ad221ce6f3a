#pragma once

#include "Mvvm/ApplicationBase.h"

#include <QCoroTask>

#include <exception>
#include <memory>

namespace Orzola {

class PlatformService;

/// The application object. Its construction starts the reporting channels and installs the
/// failure policy before anything else runs; launches prepare the local data first.
class App : public Mvvm::ApplicationBase
{
    Q_OBJECT

public:
    explicit App(QObject *parent = nullptr);

    /// Prepares the database and the stored version, then the installation and session
    /// identifiers; fails with whatever failed there.
    static QCoro::Task<std::shared_ptr<PlatformService>> initPlatformService();

    /// The session is ending: closing the window runs the suspension work before the process
    /// quits; without a window there is nothing to suspend.
    void Close();

protected:
    void Configure() override;
    void PrepareViewFirst(Mvvm::Frame *rootFrame) override;
    void OnLaunched(const Mvvm::ActivatedEventArgs &args) override;

private:
    static void initializeTrackers();
    QCoro::Task<> launchAsync();
};

} // namespace Orzola
