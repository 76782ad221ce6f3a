/*
 * Carries application messages between QML and the event aggregator, both ways. Outwards, publish
 * compares a type name given as text with a compile-time list of message types, builds the match,
 * fills its properties from a map and publishes it. Inwards, the aggregator's messages reach the
 * Handle overloads, which emit them as signals. The bridge is subscribed only once QML has
 * completed the component and while it is active; publishing needs neither.
 */
#include "Views/Helpers/MessageBridge.h"

#include "Mvvm/EventAggregator.h"
#include "Mvvm/IoC.h"

#include <QMetaProperty>
#include <QQmlEngine>
#include <QQmlInfo>

#include <type_traits>

namespace Orzola::Views {

namespace {

// Holds no data: it carries a list of types as a template argument. A message type left out of
// BridgedMessages is reported as unknown by publish, even where a Handle overload exists for it.
template <typename... TMessages>
struct MessageTypes
{
};

using BridgedMessages =
    MessageTypes<AllergiesAndDietsRefreshMessage, AllergiesClearMessage, CollectionsClearMessage,
                 CollectionsLoadedMessage, DataRequestedClearMessage, DataRequestedReaddMessage, DietsClearMessage,
                 FilterClearMessage, FilterPanelCloseMessage, FilterPanelToggleMessage, LoginIntentionMessage,
                 SearchClearMessage, SearchNewMessage, SearchResultsMessage, SearchSubmittedMessage,
                 SystemNavBackRefreshMessage>;

// Null when there is no container or it has no aggregator registered; callers must check, as the
// bridge may outlive or precede the container.
std::shared_ptr<Mvvm::EventAggregator> eventAggregator()
{
    const auto container = Mvvm::IoC::TryContainer();
    return container && container->HasHandler<Mvvm::EventAggregator>() ? container->GetInstance<Mvvm::EventAggregator>()
                                                                       : nullptr;
}

// Sets `properties` on `message`; false, with a QML error, where one does not fit.
template <typename TMessage>
bool assign(TMessage &message, const QVariantMap &properties, const QObject *context)
{
    const QMetaObject &type = TMessage::staticMetaObject;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // An unknown name gives index -1, and the test stops there before the property is looked
        // up. A failure midway leaves earlier properties set, so the caller must drop the message.
        const int index = type.indexOfProperty(it.key().toUtf8().constData());
        if (index < 0 || !type.property(index).writeOnGadget(&message, it.value())) {
            qmlWarning(context) << type.className() << " has no property " << it.key() << " of that kind";
            return false;
        }
    }
    return true;
}

// A sign-in intention has no default; its text comes with the properties.
template <typename TMessage>
TMessage emptyMessage()
{
    if constexpr (std::is_default_constructible_v<TMessage>) {
        return TMessage{};
    } else {
        return TMessage{QString()};
    }
}

template <typename TMessage, typename... TOthers>
bool publishAs(const QString &messageType, const QVariantMap &properties, const QObject *context,
               Mvvm::EventAggregator &aggregator)
{
    // The meta-object's class name includes its namespaces; the last section is compared, so
    // "A::FilterClearMessage" matches "FilterClearMessage". The match is exact and case-sensitive.
    const QString name = QString::fromLatin1(TMessage::staticMetaObject.className()).section(QStringLiteral("::"), -1);
    if (name == messageType) {
        TMessage message = emptyMessage<TMessage>();
        if (assign(message, properties, context)) {
            aggregator.PublishOnUIThread(message);
        }
        // True means the type was found, not that it was sent: assign has already warned about a
        // bad property, and publish must not add an unknown-type warning.
        return true;
    }
    // Tries the next type in the list. The compile-time test ends the recursion, since publishAs
    // cannot be instantiated without a type.
    if constexpr (sizeof...(TOthers) > 0) {
        return publishAs<TOthers...>(messageType, properties, context, aggregator);
    } else {
        return false;
    }
}

// The unnamed first parameter is there so that the compiler can deduce the type list from it.
template <typename... TMessages>
bool publishOneOf(MessageTypes<TMessages...>, const QString &messageType, const QVariantMap &properties,
                  const QObject *context, Mvvm::EventAggregator &aggregator)
{
    return publishAs<TMessages...>(messageType, properties, context, aggregator);
}

} // namespace

MessageBridge::MessageBridge(QObject *parent)
    : QObject(parent)
{
}

MessageBridge::~MessageBridge()
{
    // The aggregator is looked up only if a subscription is held, and may already be gone at
    // shutdown.
    if (const auto aggregator = m_subscribed ? eventAggregator() : nullptr) {
        aggregator->Unsubscribe(this);
    }
}

bool MessageBridge::IsActive() const
{
    return m_active;
}

void MessageBridge::SetActive(bool active)
{
    if (m_active == active) {
        return;
    }
    m_active = active;
    // The subscription is settled before the signal, so whoever reacts to it finds the bridge
    // already listening or silent.
    UpdateSubscription();
    Q_EMIT activeChanged();
}

void MessageBridge::publish(const QString &messageType, const QVariantMap &properties)
{
    const auto aggregator = eventAggregator();
    if (!aggregator) {
        qmlWarning(this) << "No event aggregator: " << messageType << " not sent";
        return;
    }
    if (!publishOneOf(BridgedMessages{}, messageType, properties, this, *aggregator)) {
        qmlWarning(this) << "Unknown message type " << messageType;
    }
}

void MessageBridge::classBegin() {}

void MessageBridge::componentComplete()
{
    // Until now SetActive has only recorded its value; the first subscription can happen here,
    // once QML has set the initial properties.
    m_complete = true;
    UpdateSubscription();
}

void MessageBridge::UpdateSubscription()
{
    const bool wanted = m_complete && m_active;
    if (wanted == m_subscribed) {
        return;
    }
    const auto aggregator = eventAggregator();
    if (!aggregator) {
        // m_subscribed stays as it was, so the next change of state tries again.
        return;
    }
    if (wanted) {
        aggregator->Subscribe(this);
    } else {
        aggregator->Unsubscribe(this);
    }
    m_subscribed = wanted;
}

// Like the overloads below, it does not test m_active: the subscription alone decides whether
// messages arrive.
void MessageBridge::Handle(const AllergiesAndDietsRefreshMessage &message)
{
    Q_EMIT allergiesAndDietsRefresh(message);
}

void MessageBridge::Handle(const AllergiesClearMessage &message)
{
    Q_EMIT allergiesClear(message);
}

void MessageBridge::Handle(const CollectionsClearMessage &message)
{
    Q_EMIT collectionsClear(message);
}

void MessageBridge::Handle(const CollectionsLoadedMessage &message)
{
    Q_EMIT collectionsLoaded(message);
}

void MessageBridge::Handle(const DataRequestedClearMessage &message)
{
    Q_EMIT dataRequestedClear(message);
}

void MessageBridge::Handle(const DataRequestedReaddMessage &message)
{
    Q_EMIT dataRequestedReadd(message);
}

void MessageBridge::Handle(const DietsClearMessage &message)
{
    Q_EMIT dietsClear(message);
}

void MessageBridge::Handle(const FilterClearMessage &message)
{
    Q_EMIT filterClear(message);
}

void MessageBridge::Handle(const FilterPanelCloseMessage &message)
{
    Q_EMIT filterPanelClose(message);
}

void MessageBridge::Handle(const FilterPanelToggleMessage &message)
{
    Q_EMIT filterPanelToggle(message);
}

void MessageBridge::Handle(const LoginIntentionMessage &message)
{
    Q_EMIT loginIntention(message);
}

void MessageBridge::Handle(const SearchClearMessage &message)
{
    Q_EMIT searchClear(message);
}

void MessageBridge::Handle(const SearchNewMessage &message)
{
    Q_EMIT searchNew(message);
}

void MessageBridge::Handle(const SearchResultsMessage &message)
{
    Q_EMIT searchResults(message);
}

void MessageBridge::Handle(const SearchSubmittedMessage &message)
{
    Q_EMIT searchSubmitted(message);
}

void MessageBridge::Handle(const SystemNavBackRefreshMessage &message)
{
    Q_EMIT systemNavBackRefresh(message);
}

} // namespace Orzola::Views
