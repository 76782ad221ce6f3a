/*
 * Checks that messages cross between C++ and QML in both directions through a MessageBridge
 * element. For each test, init installs a fresh aggregator in the global container and compiles a
 * small inline view, and the test then creates that view. Results published in C++ are read back
 * from the view's `counts` property, while messages published from QML are read from a Subscriber
 * on the same aggregator.
 */
#include "Models/Messages/LoginIntentionMessage.h"
#include "Models/Messages/SearchResultsMessage.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/IHandle.h"
#include "Mvvm/IoC.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

// Pulls the statically linked plugin of the views module into the test, for the import in the
// inline view.
Q_IMPORT_QML_PLUGIN(Orzola_ViewsPlugin)

using namespace Orzola;

namespace {

class Subscriber : public QObject,
                   public Mvvm::IHandle<SearchSubmittedMessage>,
                   public Mvvm::IHandle<LoginIntentionMessage>
{
public:
    void Handle(const SearchSubmittedMessage &message) override { Received.append(message.QueryText); }
    void Handle(const LoginIntentionMessage &message) override { Received.append(message.Intention); }

    QStringList Received;
};

// One delivery appends two numbers, result count first, so the length of `counts` divided by two
// is the number of messages received.
const QByteArray view = R"(
import QtQuick
import Orzola.Views

Item {
    property alias bridge: bridge
    property var counts: []

    MessageBridge {
        id: bridge
        onSearchResults: message => counts = counts.concat([message.ResultCount, message.FilterCount])
    }
}
)";

} // namespace

class MessageBridgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_aggregator = std::make_shared<Mvvm::EventAggregator>();
        // The aggregator is handed to the view by no other path than this container, so both must
        // be in place before a test creates the view.
        m_container->Instance(m_aggregator);
        Mvvm::IoC::SetContainer(m_container);
        m_component = std::make_unique<QQmlComponent>(&m_engine);
        // Nothing is loaded from this address; it only gives the inline text a base for relative
        // references and a name in error messages.
        m_component->setData(view, QUrl(QStringLiteral("qrc:/BridgeView.qml")));
        QVERIFY2(m_component->isReady(), qPrintable(m_component->errorString()));
    }

    void messagesPublishedInCppReachTheView()
    {
        std::unique_ptr<QObject> item(m_component->create());
        QVERIFY(item);

        // The first field is the filter count and the last the result count, so the view, which
        // puts results first, must hold 37 and then 2.
        m_aggregator->PublishOnUIThread(SearchResultsMessage{2, true, 37});

        QCOMPARE(item->property("counts").toList(), (QVariantList{37, 2}));
    }

    void messagesPublishedFromQmlReachCppSubscribers()
    {
        std::unique_ptr<QObject> item(m_component->create());
        Subscriber subscriber;
        m_aggregator->Subscribe(&subscriber);
        QObject *bridge = item->property("bridge").value<QObject *>();

        // The bridge is known here only as a QObject, so `publish` is found by name and the
        // argument types must match its signature.
        QMetaObject::invokeMethod(
            bridge, "publish", Q_ARG(QString, QStringLiteral("SearchSubmittedMessage")),
            Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("QueryText"), QStringLiteral("chicken")}})));
        QMetaObject::invokeMethod(
            bridge, "publish", Q_ARG(QString, QStringLiteral("LoginIntentionMessage")),
            Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("Intention"), QStringLiteral("Login")}})));

        QCOMPARE(subscriber.Received, (QStringList{QStringLiteral("chicken"), QStringLiteral("Login")}));
    }

    void unknownMessagesAndPropertiesSendNothing()
    {
        std::unique_ptr<QObject> item(m_component->create());
        Subscriber subscriber;
        m_aggregator->Subscribe(&subscriber);
        QObject *bridge = item->property("bridge").value<QObject *>();

        // Has to be set before the call; the test also fails if the expected warning never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Unknown message type ServerErrorMessage")));
        QMetaObject::invokeMethod(bridge, "publish", Q_ARG(QString, QStringLiteral("ServerErrorMessage")),
                                  Q_ARG(QVariantMap, {}));
        // The space after Query keeps the pattern from matching a warning about a longer name such
        // as QueryText.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no property Query ")));
        QMetaObject::invokeMethod(bridge, "publish", Q_ARG(QString, QStringLiteral("SearchSubmittedMessage")),
                                  Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("Query"), QStringLiteral("x")}})));

        QVERIFY(subscriber.Received.isEmpty());
    }

    void aDestroyedOrInactiveViewReceivesNothing()
    {
        std::unique_ptr<QObject> item(m_component->create());
        QObject *bridge = item->property("bridge").value<QObject *>();
        bridge->setProperty("active", false);
        m_aggregator->PublishOnUIThread(SearchResultsMessage{1, true, 5});
        QVERIFY(item->property("counts").toList().isEmpty());

        bridge->setProperty("active", true);
        m_aggregator->PublishOnUIThread(SearchResultsMessage{1, true, 5});
        // Two numbers, not four: the message published while the bridge was inactive is not
        // delivered later.
        QCOMPARE(item->property("counts").toList().size(), 2);

        item.reset();
        // Delivery to the destroyed view would crash here.
        m_aggregator->PublishOnUIThread(SearchResultsMessage{1, true, 6});
    }

    void cleanup() { Mvvm::IoC::SetContainer(nullptr); }

private:
    // Declared before the component, so that it is destroyed after it.
    QQmlEngine m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<Mvvm::EventAggregator> m_aggregator;
};

QTEST_MAIN(MessageBridgeTest)
#include "MessageBridgeTest.moc"
