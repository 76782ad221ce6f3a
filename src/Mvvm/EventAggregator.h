#pragma once

#include "Mvvm/Execute.h"
#include "Mvvm/IHandle.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace Orzola::Mvvm {

/// Publishes messages to the subscribers that handle them. Subscribers are QObjects
/// implementing IHandle<TMessage> for each message type they take; they are held weakly,
/// so a destroyed subscriber is simply skipped. Subscribe and Unsubscribe on the UI thread.
class EventAggregator : public QObject
{
    Q_OBJECT

public:
    explicit EventAggregator(QObject *parent = nullptr);

    /// Subscribing again keeps the first subscription and its place in the order.
    void Subscribe(QObject *subscriber);
    void Unsubscribe(QObject *subscriber);

    /// Delivers `message` at once when called on the UI thread, else queues it there.
    /// Handlers run in subscription order; one subscribed during the delivery is not
    /// called for it, one unsubscribed before its turn is not called either.
    template <typename TMessage>
    void PublishOnUIThread(const TMessage &message)
    {
        if (QThread::currentThread() == thread()) {
            Deliver(message);
        } else {
            QMetaObject::invokeMethod(
                this, [this, message] { Deliver(message); }, Qt::QueuedConnection);
        }
    }

    /// Whether a subscriber handles messages of this type now.
    template <typename TMessage>
    bool IsHandled() const
    {
        return std::any_of(m_subscribers.cbegin(), m_subscribers.cend(), [](const QPointer<QObject> &subscriber) {
            return dynamic_cast<IHandle<TMessage> *>(subscriber.data()) != nullptr;
        });
    }

private:
    template <typename TMessage>
    void Deliver(const TMessage &message)
    {
        const QList<QPointer<QObject>> snapshot = m_subscribers;
        for (const QPointer<QObject> &subscriber : snapshot) {
            if (!subscriber || !m_subscribers.contains(subscriber)) {
                continue;
            }
            if (auto *handler = dynamic_cast<IHandle<TMessage> *>(subscriber.data())) {
                // A failing handler must neither stop the others nor leave the event loop.
                try {
                    handler->Handle(message);
                } catch (...) {
                    Execute::HandleFailure(std::current_exception());
                }
            }
        }
        PruneDestroyed();
    }

    void PruneDestroyed();

    QList<QPointer<QObject>> m_subscribers;
};

} // namespace Orzola::Mvvm
