/*
 * Takes a single screen, without frame or container, through activation and closing and reads its
 * log, then checks how a parameter is read back by type.
 */
#include "TestScreens.h"

#include <QSignalSpy>
#include <QTest>

using Orzola::ViewModels::Screens::RecordingScreen;

class ScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initializesOnceAndActivatesEachTime()
    {
        RecordingScreen screen;
        QSignalSpy activeChanged(&screen, &Orzola::Mvvm::Screen::IsActiveChanged);
        screen.SetParameter(QStringLiteral("p"));
        screen.Activate();
        // Activating an active screen does nothing: the log below holds one "activate p" for these
        // two calls.
        screen.Activate();
        QVERIFY(screen.IsInitialized());
        QVERIFY(screen.IsActive());
        screen.Deactivate(false);
        // The screen is already inactive, so this close leaves no trace; only the last one, after
        // a new activation, logs "close".
        screen.Deactivate(true);
        screen.Activate();
        screen.Deactivate(true);
        QCOMPARE(screen.log,
                 (QStringList{QStringLiteral("initialize"), QStringLiteral("activate p"), QStringLiteral("deactivate"),
                              QStringLiteral("activate p"), QStringLiteral("close")}));
        QVERIFY(!screen.IsActive());
        QVERIFY(screen.IsInitialized());
        // Only real changes count: on, off, on, off. The repeated Activate() and Deactivate() add
        // nothing.
        QCOMPARE(activeChanged.size(), 4);
    }

    void viewModelParameterIsReadBack()
    {
        RecordingScreen screen;
        const auto recipe = std::make_shared<Orzola::ViewModels::Entities::SampleEntityViewModel>();
        // The variant holds the pointer as a QObject pointer, and ParameterAs() casts it back to
        // the type asked for.
        screen.SetParameter(QVariant::fromValue(std::static_pointer_cast<QObject>(recipe)));
        QCOMPARE(screen.ParameterAs<Orzola::ViewModels::Entities::SampleEntityViewModel>(), recipe);
        // Another type, or a parameter that is no object at all, gives null and not an error.
        QVERIFY(!screen.ParameterAs<RecordingScreen>());
        screen.SetParameter(QStringLiteral("42"));
        QVERIFY(!screen.ParameterAs<Orzola::ViewModels::Entities::SampleEntityViewModel>());
    }
};

QTEST_GUILESS_MAIN(ScreenTest)
#include "ScreenTest.moc"
