/*
 * Maintains the ordered list of weak subscriber pointers that the header's templates deliver to.
 */
#include "Mvvm/EventAggregator.h"

namespace Orzola::Mvvm {

EventAggregator::EventAggregator(QObject *parent)
    : QObject(parent)
{
}

void EventAggregator::Subscribe(QObject *subscriber)
{
    if (subscriber && !m_subscribers.contains(subscriber)) {
        m_subscribers.append(subscriber);
    }
}

void EventAggregator::Unsubscribe(QObject *subscriber)
{
    m_subscribers.removeAll(subscriber);
}

void EventAggregator::PruneDestroyed()
{
    // A QPointer reads as null once its object is destroyed, so this drops the dead entries.
    m_subscribers.removeAll(nullptr);
}

} // namespace Orzola::Mvvm
