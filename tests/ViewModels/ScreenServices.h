#pragma once

#include "Infrastructure/Storage/Db.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"
#include "Platform/KeyFileOnly.h"
#include "RecordingDialogHost.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Collections/CollectionsService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Server/FixedPlatformService.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/RecordingAnalyticsService.h"
#include "support/TemporaryHome.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <memory>

namespace Orzola::Testing {

// What a screen's test builds around it: the stand-in recipe service, a database in a temporary
// folder, the real authentication and collections services over both, and a frame to navigate in.
// A test class inherits it beside QObject and calls the steps it needs from init() and cleanup().
class ScreenServices
{
protected:
    // From initTestCase(): settings, data and the data-protection key stay in folders of the test's own.
    bool UsePrivateHome()
    {
        if (!m_home.IsValid() || !m_keyHome.isValid())
            return false;
        UseOnlyAKeyFileIn(m_keyHome);
        return true;
    }

    // A new stand-in that the services reach through the base address variable.
    bool StartStandIn()
    {
        m_server = std::make_unique<StandInServer>();
        if (!m_server->Start())
            return false;
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server->BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        return true;
    }

    // A new database, and what every screen is given beside it; the device facts are the test's own
    // when it gives them.
    bool StartDatabase(std::shared_ptr<FixedPlatformService> platform = nullptr)
    {
        m_dbFolder = std::make_unique<QTemporaryDir>();
        if (!m_dbFolder->isValid())
            return false;
        Db::SetFolder(m_dbFolder->path());
        Await(Db::CreateDbAsync());
        m_repository = std::make_shared<Repository>();
        m_platform = platform ? std::move(platform) : std::make_shared<FixedPlatformService>();
        m_events = std::make_shared<Mvvm::EventAggregator>();
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        return true;
    }

    // The database, and the authentication and collections services over it.
    bool StartServices(std::shared_ptr<FixedPlatformService> platform = nullptr)
    {
        if (!StartDatabase(std::move(platform)))
            return false;
        m_auth = std::make_shared<AuthenticationService>(m_events.get(), m_repository, m_platform);
        m_collections = std::make_shared<CollectionsService>(m_auth, m_events.get(), m_platform);
        return true;
    }

    // A frame, and a container that holds its navigation and is the one IoC hands out.
    void StartNavigation()
    {
        m_frame = std::make_unique<Mvvm::Frame>(&m_engine);
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_navigation = std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container);
        m_container->Instance(m_navigation);
        Mvvm::IoC::SetContainer(m_container);
        m_dialogs = std::make_unique<RecordingDialogHost>();
    }

    // What the sign-in alert that a screen may open asks the container for.
    void OfferSignInAlert()
    {
        m_container->Instance(m_events);
        m_container->Instance<IAnalyticsService>(m_analytics);
        m_container->Instance<IAuthenticationService>(m_auth);
        m_container->PerRequest<ViewModels::Partials::Alerts::LoginAlertViewModel>();
    }

    // What the pages a screen opens ask the container for.
    void OfferServices()
    {
        m_container->Instance<ICollectionsService>(m_collections);
        m_container->Instance<IRepository>(m_repository);
        m_container->Instance<IPlatformService>(m_platform);
    }

    void CountFailures()
    {
        m_failures = 0;
        Mvvm::Execute::SetFailureHook([this](std::exception_ptr) { ++m_failures; });
    }

    // Closes what the screen left open and waits until it has gone.
    void CloseDialogs()
    {
        for (const auto &entry : m_dialogs->Shown)
            entry.viewModel->Close();
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
    }

    // From cleanup(), once the test's own objects have gone; the stand-in stays to the next init().
    void StopServices()
    {
        Mvvm::Execute::SetFailureHook({});
        m_dialogs.reset();
        m_collections.reset();
        m_auth.reset();
        m_navigation.reset();
        m_container.reset();
        m_frame.reset();
        Await(Db::DeleteDbAsync());
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
    }

    TemporaryHome m_home;
    QTemporaryDir m_keyHome;
    QQmlEngine m_engine;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dbFolder;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<FixedPlatformService> m_platform;
    std::shared_ptr<Mvvm::EventAggregator> m_events;
    std::shared_ptr<AuthenticationService> m_auth;
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    std::shared_ptr<CollectionsService> m_collections;
    std::unique_ptr<Mvvm::Frame> m_frame;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<Mvvm::NavigationService> m_navigation;
    std::unique_ptr<RecordingDialogHost> m_dialogs;
    int m_failures = 0;
};

} // namespace Orzola::Testing
