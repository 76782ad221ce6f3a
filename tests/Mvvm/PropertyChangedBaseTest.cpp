/*
 * Checks how a change to a property of a PropertyChangedBase object turns into signals: the NOTIFY
 * signal of the property itself and the general PropertyChanged with its name. A small Recipe
 * class goes through its setters or calls NotifyOfPropertyChange() directly, and spies count what
 * comes out. The last test changes a value on a worker thread and checks which thread hears of it.
 */
#include "Mvvm/PropertyChangedBase.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Orzola::Mvvm;

namespace {

class Recipe : public PropertyChangedBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName NOTIFY NameChanged)
    Q_PROPERTY(int Servings READ Servings WRITE SetServings NOTIFY ServingsChanged)
    // Two properties on one signal: a refresh of everything emits it once.
    Q_PROPERTY(QString Title READ Name NOTIFY NameChanged)

public:
    QString Name() const { return m_name; }
    // The text must match the Q_PROPERTY name, since the NOTIFY signal is looked up by it; a
    // misspelt name gives a warning and no NameChanged.
    void SetName(const QString &name) { Set(m_name, name, QStringLiteral("Name")); }
    int Servings() const { return m_servings; }
    void SetServings(int servings) { Set(m_servings, servings, QStringLiteral("Servings")); }

Q_SIGNALS:
    void NameChanged();
    void ServingsChanged();

private:
    QString m_name;
    int m_servings = 0;
};

} // namespace

class PropertyChangedBaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setNotifiesOnlyOnChange()
    {
        Recipe recipe;
        QSignalSpy nameChanged(&recipe, &Recipe::NameChanged);
        QSignalSpy propertyChanged(&recipe, &PropertyChangedBase::PropertyChanged);
        recipe.SetName(QStringLiteral("Pho"));
        // The second call brings an equal value, so it must stay silent: both counts remain 1.
        recipe.SetName(QStringLiteral("Pho"));
        QCOMPARE(nameChanged.size(), 1);
        QCOMPARE(propertyChanged.size(), 1);
        QCOMPARE(propertyChanged.at(0).at(0).toString(), QStringLiteral("Name"));
    }

    void emptyNameNotifiesEveryPropertyOnce()
    {
        Recipe recipe;
        QSignalSpy nameChanged(&recipe, &Recipe::NameChanged);
        QSignalSpy servingsChanged(&recipe, &Recipe::ServingsChanged);
        QSignalSpy propertyChanged(&recipe, &PropertyChangedBase::PropertyChanged);
        // Without an argument the name is empty, which stands for all properties. PropertyChanged
        // then comes once with that empty name, not once for each property.
        recipe.NotifyOfPropertyChange();
        QCOMPARE(nameChanged.size(), 1);
        QCOMPARE(servingsChanged.size(), 1);
        QCOMPARE(propertyChanged.size(), 1);
        QVERIFY(propertyChanged.at(0).at(0).toString().isEmpty());
    }

    void unknownNameWarnsAndEmitsNoNotifySignal()
    {
        Recipe recipe;
        QSignalSpy nameChanged(&recipe, &Recipe::NameChanged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no property \"Nmae\"")));
        recipe.NotifyOfPropertyChange(QStringLiteral("Nmae"));
        QCOMPARE(nameChanged.size(), 0);
    }

    void changeOnWorkerThreadIsNotifiedOnUIThread()
    {
        Recipe recipe;
        QThread *notifiedOn = nullptr;
        // A direct connection runs the lambda on the emitting thread, so it records where the
        // signal was really emitted. A queued one would report the thread of recipe in either
        // case.
        connect(
            &recipe, &Recipe::ServingsChanged, &recipe, [&notifiedOn] { notifiedOn = QThread::currentThread(); },
            Qt::DirectConnection);
        std::unique_ptr<QThread> worker(QThread::create([&recipe] { recipe.SetServings(4); }));
        worker->start();
        // Polling keeps the events of this thread running, so a notification handed over by the
        // worker can arrive; a plain wait() would block it.
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(notifiedOn, QThread::currentThread());
        QCOMPARE(recipe.Servings(), 4);
    }
};

QTEST_GUILESS_MAIN(PropertyChangedBaseTest)
#include "PropertyChangedBaseTest.moc"
