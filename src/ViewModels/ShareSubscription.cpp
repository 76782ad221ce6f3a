/*
 * Connects a screen's handler at most once and resets the handle on detaching, so that Attach can
 * connect again.
 */
#include "ViewModels/ShareSubscription.h"

namespace Orzola::ViewModels {

void ShareSubscription::Attach()
{
    if (!m_connection)
        m_connection = m_connect(Platform::DataTransferManager::GetForCurrentView());
}

void ShareSubscription::Detach()
{
    QObject::disconnect(m_connection);
    m_connection = {};
}

} // namespace Orzola::ViewModels
