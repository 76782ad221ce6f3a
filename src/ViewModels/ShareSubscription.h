#pragma once

#include "Platform/DataRequest.h"
#include "Platform/DataTransferManager.h"

#include <QObject>

#include <functional>

namespace Orzola::ViewModels {

/// A screen's answer to the window's share requests: attached while the screen is active and
/// detached around the shell's own share. Attaching again while attached changes nothing, so a
/// request is never answered twice.
class ShareSubscription
{
public:
    template <typename TScreen>
    ShareSubscription(TScreen *screen, void (TScreen::*handler)(Platform::DataRequest *))
        : m_connect([screen, handler](Platform::DataTransferManager *manager) {
            return QObject::connect(manager, &Platform::DataTransferManager::DataRequested, screen, handler);
        })
    {
    }
    ~ShareSubscription() { Detach(); }
    ShareSubscription(const ShareSubscription &) = delete;
    ShareSubscription &operator=(const ShareSubscription &) = delete;

    void Attach();
    void Detach();

private:
    std::function<QMetaObject::Connection(Platform::DataTransferManager *)> m_connect;
    QMetaObject::Connection m_connection;
};

} // namespace Orzola::ViewModels
