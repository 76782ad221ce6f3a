/*
 * Carries application messages into QML as signals and lets QML send messages by type name. The
 * class implements one IHandle base per message type, so overload resolution takes an incoming
 * message to the Handle for its type, and each of these has a signal carrying the same type.
 * Delivery depends on two things that change separately, the `active` property and the point the
 * QML engine has reached in building the object. To carry another message type, add its include,
 * its IHandle base, its Handle override and its signal together.
 */
#pragma once

#include "Models/Messages/AllergiesAndDietsRefreshMessage.h"
#include "Models/Messages/AllergiesClearMessage.h"
#include "Models/Messages/CollectionsClearMessage.h"
#include "Models/Messages/CollectionsLoadedMessage.h"
#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Models/Messages/DietsClearMessage.h"
#include "Models/Messages/FilterClearMessage.h"
#include "Models/Messages/FilterPanelCloseMessage.h"
#include "Models/Messages/FilterPanelToggleMessage.h"
#include "Models/Messages/LoginIntentionMessage.h"
#include "Models/Messages/SearchClearMessage.h"
#include "Models/Messages/SearchNewMessage.h"
#include "Models/Messages/SearchResultsMessage.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Models/Messages/SystemNavBackRefreshMessage.h"
#include "Mvvm/IHandle.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views {

/// The event aggregator for QML: while its view is loaded (and `active`), every message a view
/// reacts to arrives as a signal named after it ("SearchResultsMessage" → `searchResults`);
/// `publish` sends one from QML. A destroyed view receives nothing.
///
///     MessageBridge { onSearchResults: message => counts.text = message.ResultCount }
///     bridge.publish("SearchSubmittedMessage", { QueryText: box.text })
class MessageBridge : public QObject,
                      public QQmlParserStatus,
                      public Mvvm::IHandle<AllergiesAndDietsRefreshMessage>,
                      public Mvvm::IHandle<AllergiesClearMessage>,
                      public Mvvm::IHandle<CollectionsClearMessage>,
                      public Mvvm::IHandle<CollectionsLoadedMessage>,
                      public Mvvm::IHandle<DataRequestedClearMessage>,
                      public Mvvm::IHandle<DataRequestedReaddMessage>,
                      public Mvvm::IHandle<DietsClearMessage>,
                      public Mvvm::IHandle<FilterClearMessage>,
                      public Mvvm::IHandle<FilterPanelCloseMessage>,
                      public Mvvm::IHandle<FilterPanelToggleMessage>,
                      public Mvvm::IHandle<LoginIntentionMessage>,
                      public Mvvm::IHandle<SearchClearMessage>,
                      public Mvvm::IHandle<SearchNewMessage>,
                      public Mvvm::IHandle<SearchResultsMessage>,
                      public Mvvm::IHandle<SearchSubmittedMessage>,
                      public Mvvm::IHandle<SystemNavBackRefreshMessage>
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool active READ IsActive WRITE SetActive NOTIFY activeChanged FINAL)

public:
    // The parent must stay optional, because the QML engine creates the registered type through
    // its default constructor.
    explicit MessageBridge(QObject *parent = nullptr);
    ~MessageBridge() override;

    bool IsActive() const;
    // For a bridge declared in QML, the initial value of `active` is assigned between classBegin
    // and componentComplete, so this can run before the object is complete.
    void SetActive(bool active);

    /// Publishes the message of type `messageType` with `properties` set on it; a type that
    /// no view publishes, or a property it does not have, is a QML error and sends nothing.
    Q_INVOKABLE void publish(const QString &messageType, const QVariantMap &properties = {});

    // The engine calls this after creating the object but before assigning any of its QML
    // properties, so `active` still has its default here. QQmlParserStatus declares both hooks
    // pure virtual, so both need a definition even if one has nothing to do.
    void classBegin() override;
    // Called once the component that holds the bridge has been built and its initial bindings
    // evaluated. By then an `active: false` written in QML has taken effect and the signal
    // handlers are connected.
    void componentComplete() override;

    // The overloads differ only in their message type. Each overrides the single function of its
    // own IHandle base, so removing one while keeping its base leaves that function without a
    // definition here.
    void Handle(const AllergiesAndDietsRefreshMessage &message) override;
    void Handle(const AllergiesClearMessage &message) override;
    void Handle(const CollectionsClearMessage &message) override;
    void Handle(const CollectionsLoadedMessage &message) override;
    void Handle(const DataRequestedClearMessage &message) override;
    void Handle(const DataRequestedReaddMessage &message) override;
    void Handle(const DietsClearMessage &message) override;
    void Handle(const FilterClearMessage &message) override;
    void Handle(const FilterPanelCloseMessage &message) override;
    void Handle(const FilterPanelToggleMessage &message) override;
    void Handle(const LoginIntentionMessage &message) override;
    void Handle(const SearchClearMessage &message) override;
    void Handle(const SearchNewMessage &message) override;
    void Handle(const SearchResultsMessage &message) override;
    void Handle(const SearchSubmittedMessage &message) override;
    void Handle(const SystemNavBackRefreshMessage &message) override;

Q_SIGNALS:
    void activeChanged();
    // The signals spell out the `Orzola::` namespace because moc records parameter types as
    // written and QML looks them up by that name. The parameter name matters too, as QML handlers
    // can refer to it.
    void allergiesAndDietsRefresh(const Orzola::AllergiesAndDietsRefreshMessage &message);
    void allergiesClear(const Orzola::AllergiesClearMessage &message);
    void collectionsClear(const Orzola::CollectionsClearMessage &message);
    void collectionsLoaded(const Orzola::CollectionsLoadedMessage &message);
    void dataRequestedClear(const Orzola::DataRequestedClearMessage &message);
    void dataRequestedReadd(const Orzola::DataRequestedReaddMessage &message);
    void dietsClear(const Orzola::DietsClearMessage &message);
    void filterClear(const Orzola::FilterClearMessage &message);
    void filterPanelClose(const Orzola::FilterPanelCloseMessage &message);
    void filterPanelToggle(const Orzola::FilterPanelToggleMessage &message);
    void loginIntention(const Orzola::LoginIntentionMessage &message);
    void searchClear(const Orzola::SearchClearMessage &message);
    void searchNew(const Orzola::SearchNewMessage &message);
    void searchResults(const Orzola::SearchResultsMessage &message);
    void searchSubmitted(const Orzola::SearchSubmittedMessage &message);
    void systemNavBackRefresh(const Orzola::SystemNavBackRefreshMessage &message);

private:
    // Takes no arguments, so what it does rests on the object's own state, such as the flags
    // below.
    void UpdateSubscription();

    // Starts true, so a bridge whose QML never mentions `active` counts as active.
    bool m_active = true;
    // Starts false, since an object under construction has not had componentComplete called yet.
    bool m_complete = false;
    bool m_subscribed = false;
};

} // namespace Orzola::Views
