/*
 * Keeps one cached online flag in step with Qt's reachability and captive-portal signals. The
 * first question loads the backend and reads the starting state. From then on both signals lead to
 * Update, which works the flag out afresh and announces it only when it differs.
 */
#include "Platform/NetworkStatus.h"

#include "Platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QPointer>

namespace Orzola::Platform {

namespace {

bool HasInternetAccess(const QNetworkInformation *information)
{
    if (!information)
        return true;
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return true;
    case QNetworkInformation::Reachability::Online:
        // Behind a captive portal only the portal answers.
        return !information->isBehindCaptivePortal();
    // Disconnected, local-only and site-only networks count as offline.
    default:
        return false;
    }
}

} // namespace

NetworkStatus &NetworkStatus::Instance()
{
    // The application object owns the instance and deletes it; the QPointer then turns null
    // instead of dangling.
    static QPointer<NetworkStatus> instance;
    if (!instance)
        instance = new NetworkStatus();
    return *instance;
}

NetworkStatus::NetworkStatus()
    : QObject(QCoreApplication::instance())
{
}

bool NetworkStatus::IsInternetAvailable()
{
    LoadBackend();
    return m_internetAvailable;
}

void NetworkStatus::LoadBackend()
{
    if (m_backendLoaded)
        return;
    // Set before loading, so a failed load is not tried again and the flag keeps its initial true.
    m_backendLoaded = true;
    if (!QNetworkInformation::loadDefaultBackend()) {
        qCInfo(lcNetwork) << "No network-status backend answers; the device counts as online";
        return;
    }
    const QNetworkInformation *information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this, &NetworkStatus::Update);
    connect(information, &QNetworkInformation::isBehindCaptivePortalChanged, this, &NetworkStatus::Update);
    m_internetAvailable = HasInternetAccess(information);
}

void NetworkStatus::Update()
{
    const bool available = HasInternetAccess(QNetworkInformation::instance());
    if (available == m_internetAvailable)
        return;
    // Stored before the signal, so a slot that asks again gets the new value.
    m_internetAvailable = available;
    Q_EMIT InternetAvailabilityChanged(available);
}

} // namespace Orzola::Platform
