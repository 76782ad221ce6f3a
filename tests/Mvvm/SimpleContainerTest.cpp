/*
 * Checks how the container turns registrations into objects: shared or new ones, given instances,
 * factories, keys, and constructor arguments which it resolves itself. The classes at the top are
 * small services that depend on each other, so that a lookup of one pulls in the others. Each test
 * fills a new container and compares the pointers it hands out. The last test reads the same
 * registrations through the static IoC lookup.
 */
#include "Mvvm/SimpleContainer.h"
#include "Mvvm/IoC.h"

#include <QObject>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Orzola::Mvvm;

namespace {

class IClock
{
public:
    virtual ~IClock() = default;
    virtual int Now() const = 0;
};

class Clock : public IClock
{
public:
    int Now() const override { return 7; }
};

class Repository
{
};

// Builds with two dependencies and an optional parent, like a view model.
class Screen : public QObject
{
    Q_OBJECT

public:
    // One dependency is taken by value and the other by const reference, so the container has to
    // serve both forms. The parent has a default and is not among the registered services.
    Screen(std::shared_ptr<IClock> clock, const std::shared_ptr<Repository> &repository, QObject *parent = nullptr)
        : QObject(parent)
        , clock(std::move(clock))
        , repository(repository)
    {
    }

    std::shared_ptr<IClock> clock;
    std::shared_ptr<Repository> repository;
};

// Needs another object of its own type to be built, so resolving it can never come to an end by
// itself.
class SelfDependent
{
public:
    explicit SelfDependent(std::shared_ptr<SelfDependent> other)
        : other(std::move(other))
    {
    }
    std::shared_ptr<SelfDependent> other;
};

} // namespace

class SimpleContainerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new container for each test keeps registrations from leaking into the next one.
    void init() { container = std::make_shared<SimpleContainer>(); }

    void singletonIsOneObjectAcrossLookups()
    {
        // Registered under the interface and built as the concrete class; lookups ask for IClock.
        container->Singleton<IClock, Clock>();
        const auto first = container->GetInstance<IClock>();
        QVERIFY(first);
        QCOMPARE(first->Now(), 7);
        QCOMPARE(container->GetInstance<IClock>(), first);
    }

    void perRequestGivesANewObjectEachTime()
    {
        container->PerRequest<Repository>();
        const auto first = container->GetInstance<Repository>();
        QVERIFY(first);
        // first is still held, so the second object cannot sit at the same address by chance.
        QVERIFY(container->GetInstance<Repository>() != first);
    }

    void instanceRegistrationGivesThatInstance()
    {
        const auto clock = std::make_shared<Clock>();
        container->Instance<IClock>(clock);
        QCOMPARE(container->GetInstance<IClock>(), clock);
    }

    void constructorArgumentsComeFromTheContainer()
    {
        container->Singleton<IClock, Clock>();
        container->PerRequest<Repository>();
        container->Singleton<Screen>();
        // The same type is registered twice: a shared one without a key and a new one for each
        // request under "fresh". The key alone decides which is given.
        container->PerRequest<Screen>(QStringLiteral("fresh"));

        const auto screen = container->GetInstance<Screen>();
        // The clock is a singleton, so the one inside the screen and the one looked up directly
        // are the same.
        QCOMPARE(screen->clock, container->GetInstance<IClock>());
        QVERIFY(screen->repository);
        QCOMPARE(container->GetInstance<Screen>(), screen);

        // A per-request dependency is its own object in every object that takes it.
        const auto fresh = container->GetInstance<Screen>(QStringLiteral("fresh"));
        QVERIFY(fresh != screen);
        QVERIFY(fresh->repository != screen->repository);
        // Even a newly built screen gets the shared clock: the lifetime of a dependency follows
        // its own registration, not that of the object taking it.
        QCOMPARE(fresh->clock, screen->clock);
    }

    void factoryHandlerRunsOnEveryResolution()
    {
        int built = 0;
        // The lambda counts its own runs. Two lookups give 2, so the result of a factory is not
        // kept.
        container->RegisterHandler<Repository>([&built](SimpleContainer &) {
            ++built;
            return std::make_shared<Repository>();
        });
        container->GetInstance<Repository>();
        container->GetInstance<Repository>();
        QCOMPARE(built, 2);
    }

    void keysSeparateRegistrations()
    {
        const auto plain = std::make_shared<Clock>();
        const auto keyed = std::make_shared<Clock>();
        container->Instance<IClock>(plain);
        container->Instance<IClock>(keyed, QStringLiteral("utc"));
        QCOMPARE(container->GetInstance<IClock>(), plain);
        QCOMPARE(container->GetInstance<IClock>(QStringLiteral("utc")), keyed);
        QVERIFY(container->HasHandler<IClock>(QStringLiteral("utc")));
        // A key that was not registered is not answered by the registration without a key.
        QVERIFY(!container->HasHandler<IClock>(QStringLiteral("local")));
    }

    void getAllInstancesGivesEveryRegistrationInOrder()
    {
        const auto first = std::make_shared<Clock>();
        const auto second = std::make_shared<Clock>();
        container->Instance<IClock>(first);
        container->Instance<IClock>(second, QStringLiteral("second"));
        // Keyed and unkeyed registrations are both listed, in the order they were made.
        QCOMPARE(container->GetAllInstances<IClock>(), (QList<std::shared_ptr<IClock>>{first, second}));
        // A type without registrations gives an empty list here, while GetInstance() throws for
        // it.
        QVERIFY(container->GetAllInstances<Repository>().isEmpty());
    }

    void unregisterThenRegisterReplacesTheHandler()
    {
        const auto old = std::make_shared<Clock>();
        const auto replacement = std::make_shared<Clock>();
        container->Instance<IClock>(old);
        container->UnregisterHandler<IClock>();
        QVERIFY(!container->HasHandler<IClock>());
        // After the removal a lookup finds only the new handler, so replacing takes both steps in
        // this order.
        container->Instance<IClock>(replacement);
        QCOMPARE(container->GetInstance<IClock>(), replacement);
    }

    void missingRegistrationThrows()
    {
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container->GetInstance<IClock>());
        container->Singleton<Screen>();
        // The dependencies are missing; nothing is kept from the failed attempt.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container->GetInstance<Screen>());
        container->Singleton<IClock, Clock>();
        container->PerRequest<Repository>();
        // The singleton works once its dependencies exist, so the failed attempt above has not
        // spoilt its registration.
        QVERIFY(container->GetInstance<Screen>());
    }

    void circularDependencyThrowsInsteadOfRecursing()
    {
        container->PerRequest<SelfDependent>();
        // The container has to notice that it is already building this type; without that the
        // lookup would recurse until the stack is full.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container->GetInstance<SelfDependent>());
    }

    void objectServicesResolveByClassName()
    {
        container->Singleton<IClock, Clock>();
        container->PerRequest<Repository>();
        container->Singleton<Screen>();
        // The name comes from the meta-object, so the test asks with exactly the name Qt knows the
        // class by.
        const std::shared_ptr<QObject> screen =
            container->GetInstanceByName(QString::fromLatin1(Screen::staticMetaObject.className()));
        // The two shared pointers have different types, so the raw addresses are compared.
        QCOMPARE(screen.get(), container->GetInstance<Screen>().get());
        // An unknown name gives null, unlike the typed lookup, which throws.
        QVERIFY(!container->GetInstanceByName(QStringLiteral("Orzola::Unknown")));
    }

    void staticLookupSeesTheSameRegistrations()
    {
        container->Singleton<IClock, Clock>();
        container->PerRequest<Repository>();
        IoC::SetContainer(container);
        QCOMPARE(IoC::Get<IClock>(), container->GetInstance<IClock>());
        QVERIFY(IoC::Get<Repository>() != IoC::Get<Repository>());
        // A single clock is registered, so the list has one entry.
        QCOMPARE(IoC::GetAll<IClock>().size(), 1);

        // The lookup does not keep a released container alive.
        container.reset();
        // The test held the only owning reference it knows of, so after reset() the lookup has no
        // container and must throw.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, IoC::Get<IClock>());
    }

private:
    std::shared_ptr<SimpleContainer> container;
};

QTEST_GUILESS_MAIN(SimpleContainerTest)
#include "SimpleContainerTest.moc"
