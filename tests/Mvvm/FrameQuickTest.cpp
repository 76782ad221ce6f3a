/*
 * Runs the QML tests of Frame with a C++ helper behind them. Setup prepares each engine and
 * registers Navigation as a QML singleton, through which the QML side attaches a navigation
 * service to its frame, navigates, asks for back and watches objects.
 */
#include "Mvvm/Frame.h"
#include "Mvvm/FrameAttached.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"

#include "TestConventions.h"
#include "TestScreens.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

using namespace Orzola::ViewModels::Screens;

namespace {

// What the QML test drives: a navigation service for the frame it declares.
class Navigation : public QObject
{
    Q_OBJECT

public:
    // Must come before any navigation, since the service is null until then. Attaching again
    // replaces both container and service, so a new frame starts fresh.
    Q_INVOKABLE void attach(Orzola::Mvvm::Frame *frame)
    {
        container = std::make_shared<Orzola::Mvvm::SimpleContainer>();
        container->PerRequest<HomeViewModel>();
        container->PerRequest<RecipeDetailViewModel>();
        service = std::make_unique<Orzola::Mvvm::NavigationService>(frame, container);
    }

    Q_INVOKABLE bool navigateToHome() { return service->NavigateToViewModel<HomeViewModel>(); }

    Q_INVOKABLE bool navigateToDetail(const QString &recipeId)
    {
        return service->NavigateToViewModel<RecipeDetailViewModel>(recipeId);
    }

    // What the shell asks on back; false for a page that never used Frame.
    Q_INVOKABLE bool requestBack(QObject *page)
    {
        Orzola::Mvvm::FrameAttached *attached = Orzola::Mvvm::FrameAttached::Of(page);
        return attached && attached->RequestBack();
    }

    // Held in a QPointer, which becomes null when the object is destroyed. QML can thus check that
    // a page is gone without keeping it alive.
    Q_INVOKABLE void watch(QObject *object) { watched = object; }
    Q_INVOKABLE bool watchedIsAlive() const { return !watched.isNull(); }

private:
    QPointer<QObject> watched;
    std::shared_ptr<Orzola::Mvvm::SimpleContainer> container;
    std::unique_ptr<Orzola::Mvvm::NavigationService> service;
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Called by the test runner before the QML is loaded, so the import path, conventions and
    // singleton are in place when it is.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        UseApplicationConventions();
        // Registers the existing object, which stays a member of Setup and is not owned by the
        // engine.
        qmlRegisterSingletonInstance("MvvmTest", 1, 0, "Navigation", &navigation);
    }

private:
    Navigation navigation;
};

QUICK_TEST_MAIN_WITH_SETUP(FrameQuickTest, Setup)
#include "FrameQuickTest.moc"
