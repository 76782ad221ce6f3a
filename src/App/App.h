#pragma once

#include "Mvvm/ApplicationBase.h"
#include "Mvvm/SimpleContainer.h"

#include <QCoroTask>

#include <exception>
#include <memory>

class QQmlEngine;

namespace Orzola {

class PlatformService;

namespace Views::Dialogs {
class DialogHost;
}

/// The application object. Its construction starts the reporting channels and installs the
/// failure policy before anything else runs; launches prepare the local data first. It owns
/// the container that builds every service and view model.
class App : public Mvvm::ApplicationBase
{
    Q_OBJECT

public:
    explicit App(QObject *parent = nullptr);
    ~App() override;

    /// Prepares the database and the stored version, then the installation and session
    /// identifiers; fails with whatever failed there.
    static QCoro::Task<std::shared_ptr<PlatformService>> initPlatformService();

    /// What every engine that shows the application's views needs: the modules' import path
    /// and the provider of stored image bytes.
    static void ConfigureEngine(QQmlEngine &engine);

    /// Ties view models to views by name: screens of "ViewModels.Screens" to pages of "Views",
    /// partials and alerts to the user controls of "Views.UserControls" and ".Alerts".
    static void AddCustomConventions();

    /// The session is ending: closing the window runs the suspension work before the process
    /// quits; without a window there is nothing to suspend.
    void Close();

protected:
    void Configure() override;
    void PrepareViewFirst(Mvvm::Frame *rootFrame) override;
    void OnLaunched(const Mvvm::ActivatedEventArgs &args) override;

    std::shared_ptr<Mvvm::SimpleContainer> _container;

private:
    static void initializeTrackers();
    void registerServices();
    QCoro::Task<> initializeGeoPositionAsync();
    QCoro::Task<> launchAsync();

    std::unique_ptr<Views::Dialogs::DialogHost> _dialogHost;
};

} // namespace Orzola
