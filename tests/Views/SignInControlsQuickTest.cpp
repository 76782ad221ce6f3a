/*
 * Gives a QML test the C++ objects behind the sign-in controls. Setup configures each engine it is
 * handed and registers one SignInFixture as the singleton SignIn, through which the QML reads the
 * view models and drives the keyring state. A LoginIntentionMessage published on the event
 * aggregator reaches the fixture's Handle, which adds it to the intentions list that the QML
 * compares. The fixture lasts as long as Setup, so recorded intentions pile up until reset is
 * called.
 */
#include "App/App.h"
#include "Models/Messages/LoginIntentionMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/IHandle.h"
#include "Mvvm/IoC.h"
#include "Mvvm/SimpleContainer.h"
#include "Platform/KeyringWait.h"
#include "Services/Platform/PlatformService.h"
#include "ViewModels/Partials/LoginEmailViewModel.h"
#include "ViewModels/Partials/RegisterEmailViewModel.h"
#include "ViewModels/Screens/TourViewModel.h"
#include "support/TemporaryHome.h"

#include <QQmlEngine>
#include <QStringList>
#include <QtQuickTest>

#include <memory>

using namespace Orzola;
using Orzola::ViewModels::Partials::LoginEmailViewModel;
using Orzola::ViewModels::Partials::RegisterEmailViewModel;

namespace {

// What the QML test reads and drives: the two forms' view models and every sign-in
// intention that reached the event aggregator.
class SignInFixture : public QObject, public Mvvm::IHandle<LoginIntentionMessage>
{
    Q_OBJECT
    Q_PROPERTY(QObject *loginViewModel READ LoginViewModel CONSTANT)
    Q_PROPERTY(QObject *registerViewModel READ RegisterViewModel CONSTANT)
    Q_PROPERTY(QObject *tourViewModel READ TourViewModel CONSTANT)
    Q_PROPERTY(QStringList intentions MEMBER m_intentions NOTIFY intentionsChanged)

public:
    // The aggregator must be in the container before anything looks it up there. The members are
    // already built at this point, so the view models cannot have found it during their own
    // construction.
    SignInFixture()
    {
        m_container->Instance(m_events);
        Mvvm::IoC::SetContainer(m_container);
        m_events->Subscribe(this);
    }

    QObject *LoginViewModel() const { return m_login.get(); }
    QObject *RegisterViewModel() const { return m_register.get(); }
    QObject *TourViewModel() const { return m_tour.get(); }

    // Intentions are kept in order of arrival, repeats included, so a control that fires twice is
    // noticed.
    void Handle(const LoginIntentionMessage &message) override
    {
        m_intentions.append(message.Intention);
        Q_EMIT intentionsChanged();
    }

    // As the keyring's wait marks it: the keyring asks the person, or is done asking.
    Q_INVOKABLE void setKeyringAsking(bool asking)
    {
        // The wait is a process-wide instance: a test that sets it to asking must set it back, or
        // later tests still see the keyring as asking.
        Platform::KeyringWait &wait = Platform::KeyringWait::Instance();
        if (asking)
            wait.MarkWaiting();
        else
            wait.Leave();
    }

    Q_INVOKABLE void reset()
    {
        m_intentions.clear();
        Q_EMIT intentionsChanged();
    }

Q_SIGNALS:
    void intentionsChanged();

private:
    // Declared first, so the temporary home is in place before the view models are built and is
    // removed after them.
    Testing::TemporaryHome m_home;
    std::shared_ptr<Mvvm::SimpleContainer> m_container = std::make_shared<Mvvm::SimpleContainer>();
    std::shared_ptr<Mvvm::EventAggregator> m_events = std::make_shared<Mvvm::EventAggregator>();
    // Both forms get null for their four constructor arguments, so the QML may use only what works
    // without them.
    std::unique_ptr<LoginEmailViewModel> m_login =
        std::make_unique<LoginEmailViewModel>(nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<RegisterEmailViewModel> m_register =
        std::make_unique<RegisterEmailViewModel>(nullptr, nullptr, nullptr, nullptr);
    // Only the start slide is read from the installation; nothing here signs in or navigates.
    std::unique_ptr<ViewModels::Screens::TourViewModel> m_tour = std::make_unique<ViewModels::Screens::TourViewModel>(
        nullptr, nullptr, nullptr, nullptr, std::make_shared<PlatformService>());
    QStringList m_intentions;
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Qt Quick Test calls this slot by its name and signature; renamed, it would no longer be
    // called and the QML would find no SignIn.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        App::ConfigureEngine(*engine);
        // The engine does not own the registered instance, so the fixture has to outlive it; as a
        // member of Setup it does.
        qmlRegisterSingletonInstance("SignInTest", 1, 0, "SignIn", &m_fixture);
    }

private:
    SignInFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(SignInControlsQuickTest, Setup)
#include "SignInControlsQuickTest.moc"
