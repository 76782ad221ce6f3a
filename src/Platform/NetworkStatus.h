#pragma once

#include <QObject>

namespace Orzola::Platform {

/// Whether the device has internet access, and when that changes. Where no network-status
/// backend answers, the device counts as online, so that nothing is held back by a desktop
/// that cannot tell. The backend loads at the first question (it takes milliseconds), and
/// changes are told from then on.
class NetworkStatus : public QObject
{
    Q_OBJECT

public:
    /// The process's one instance, made on first use on the thread of the application object.
    static NetworkStatus &Instance();

    bool IsInternetAvailable();

Q_SIGNALS:
    void InternetAvailabilityChanged(bool available);

private:
    NetworkStatus();

    void LoadBackend();
    void Update();

    bool m_backendLoaded = false;
    bool m_internetAvailable = true;
};

} // namespace Orzola::Platform
