/*
 * Checks the recipe name's font size in two halves: the rule that picks a target from window
 * height, name length, current size and direction, and the stepper that moves towards a target on
 * a timer. The rule is a plain function and is compared row by row. The stepper needs the event
 * loop, so its tests start a run, wait until it ends and compare the sizes it reported.
 */
#include "Views/Helpers/FontSizeStepper.h"
#include "Views/Helpers/RecipeDetailTabController.h"

#include <QSignalSpy>
#include <QTest>

using Orzola::Views::FontSizeStepper;
using Orzola::Views::RecipeDetailTabController;

namespace {

/// Every size a stepper goes through.
struct SizeLog
{
    // The connection captures this log's address, so the log must neither move nor go away while
    // the stepper can still report.
    explicit SizeLog(FontSizeStepper &stepper)
    {
        QObject::connect(&stepper, &FontSizeStepper::ValueChanged, &stepper,
                         [this, &stepper] { Sizes.append(stepper.Value()); });
    }

    QList<qreal> Sizes;
};

} // namespace

// The recipe name's size on the recipe page: which size a state change asks for, and how the
// size steps there.
class RecipeNameFontTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In windows up to 362 the target is 13. Above that, opening gives 28 for up to 30 code units,
    // 22 for 31 to 44 and 18 from 45, and minimizing gives 28. A short name changes only from 14.
    void fontRule_data()
    {
        QTest::addColumn<qreal>("windowHeight");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("current");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<qreal>("expected"); // -1: no change

        const QString n30(30, QLatin1Char('a'));
        const QString n31(31, QLatin1Char('a'));
        const QString n44(44, QLatin1Char('a'));
        const QString n45(45, QLatin1Char('a'));
        // 29 characters, 30 UTF-16 code units: one of them lies outside the basic plane.
        const QString n30Units = QString(28, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8D\xB2");
        // 29 letters and a surrogate pair: 30 characters but 31 code units. The row expects 22 and
        // not 28, so code units are what counts.
        const QString n31Units = QString(29, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8D\xB2");

        QTest::newRow("window 362: smallest, opening") << 362.0 << n45 << 28.0 << true << 13.0;
        QTest::newRow("window 362: smallest, minimizing") << 362.0 << n30 << 28.0 << false << 13.0;
        QTest::newRow("window 363 opens by length") << 363.0 << n45 << 28.0 << true << 18.0;
        QTest::newRow("open: 30 is short, at 28") << 800.0 << n30 << 28.0 << true << -1.0;
        QTest::newRow("open: 30 is short, at 14") << 800.0 << n30 << 14.0 << true << 28.0;
        QTest::newRow("open: 30 is short, at 13") << 800.0 << n30 << 13.0 << true << -1.0;
        QTest::newRow("open: 31") << 800.0 << n31 << 28.0 << true << 22.0;
        QTest::newRow("open: 44") << 800.0 << n44 << 28.0 << true << 22.0;
        QTest::newRow("open: 45") << 800.0 << n45 << 28.0 << true << 18.0;
        QTest::newRow("open: 30 code units") << 800.0 << n30Units << 14.0 << true << 28.0;
        QTest::newRow("open: 31 code units") << 800.0 << n31Units << 14.0 << true << 22.0;
        QTest::newRow("minimize: 31") << 800.0 << n31 << 22.0 << false << 28.0;
        QTest::newRow("minimize: 45") << 800.0 << n45 << 18.0 << false << 28.0;
        QTest::newRow("minimize: 30 at 14") << 800.0 << n30 << 14.0 << false << 28.0;
        QTest::newRow("minimize: 30 at 22") << 800.0 << n30 << 22.0 << false << -1.0;
    }

    void fontRule()
    {
        QFETCH(qreal, windowHeight);
        QFETCH(QString, name);
        QFETCH(qreal, current);
        QFETCH(bool, opening);
        QFETCH(qreal, expected);

        const auto target =
            RecipeDetailTabController::RecipeNameFontTarget(windowHeight, name.size(), current, opening);

        // An empty result becomes -1, which no font size can be, so one column covers both
        // outcomes.
        QCOMPARE(target.value_or(-1), expected);
    }

    // A step is a tenth of the distance, added to the last rounded size and rounded again, halves
    // to the even number. From 13 to 28 it is 1.5: 14.5 gives 14, 15.5 gives 16, 17.5 gives 18.
    void stepping_data()
    {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::addColumn<QList<qreal>>("sizes");

        // From 14 the next step would be 12.5, past the target, so the run ends there and is not
        // pulled to 13.
        QTest::newRow("28 to 13 ends one short") << 28.0 << 13.0 << QList<qreal>{26, 24, 22, 20, 18, 16, 14};
        QTest::newRow("13 to 28") << 13.0 << 28.0 << QList<qreal>{14, 16, 18, 20, 22, 24, 26, 28};
        QTest::newRow("14 to 28 ends at 27")
            << 14.0 << 28.0 << QList<qreal>{15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
        QTest::newRow("28 to 22") << 28.0 << 22.0 << QList<qreal>{27, 26, 25, 24, 23, 22};
        // Steps of exactly 1: the one from 19 would land on 18 itself, and reaching the target
        // ends the run before that size is set.
        QTest::newRow("28 to 18 ends at 19") << 28.0 << 18.0 << QList<qreal>{27, 26, 25, 24, 23, 22, 21, 20, 19};
        QTest::newRow("already there, once rounded") << 22.4 << 22.0 << QList<qreal>{};
        // A step under half a point would round back for ever: the run ends where it is.
        QTest::newRow("27 to 28 stays") << 27.0 << 28.0 << QList<qreal>{};
        QTest::newRow("14 to 13 stays") << 14.0 << 13.0 << QList<qreal>{};
    }

    void stepping()
    {
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        QFETCH(QList<qreal>, sizes);
        FontSizeStepper stepper(from);
        const SizeLog log(stepper);

        stepper.AnimateTo(to);

        // The longest row has 13 sizes at 20 milliseconds apiece, far below the macro's default
        // limit of five seconds.
        QTRY_VERIFY(!stepper.IsRunning());
        QCOMPARE(log.Sizes, sizes);
    }

    void stepsEvery20Milliseconds()
    {
        FontSizeStepper stepper(28);
        QSignalSpy changed(&stepper, &FontSizeStepper::ValueChanged);
        QElapsedTimer clock;
        clock.start();
        stepper.AnimateTo(13);
        QVERIFY(stepper.IsRunning());
        QVERIFY(changed.wait());
        // The first change comes after a full interval and not within AnimateTo. One millisecond
        // is allowed for rounding between timer and clock.
        QVERIFY(clock.elapsed() >= FontSizeStepper::Interval - 1);
    }

    void aSecondRunStartsAgainFromTheRoundedCurrentSize()
    {
        FontSizeStepper stepper(28);
        // The second run starts right at the first run's second step (26.5 → 26, 24.5 → 24),
        // whatever the machine's timing.
        qreal restartedAt = 0;
        QList<qreal> secondRun;
        int changes = 0;
        connect(&stepper, &FontSizeStepper::ValueChanged, &stepper, [&] {
            if (++changes == 2) {
                restartedAt = stepper.Value();
                // Called from inside the stepper's own signal, so this also needs the stepper to
                // accept a new target while it is reporting a size.
                stepper.AnimateTo(18);
            } else if (changes > 2) {
                secondRun.append(stepper.Value());
            }
        });
        stepper.AnimateTo(13);
        // The count is part of the condition so that the wait cannot end before the second run has
        // made a step.
        QTRY_VERIFY(changes > 2 && !stepper.IsRunning());
        QCOMPARE(restartedAt, 24.0);
        // From 24, a tenth of the way to 18 is 0.6 a step.
        QCOMPARE(secondRun, (QList<qreal>{23, 22, 21, 20, 19, 18}));
    }

    void setValueEndsTheRun()
    {
        FontSizeStepper stepper(28);
        stepper.AnimateTo(13);
        // No event loop has run since AnimateTo, so the size is still 28; what this shows is that
        // a set value stops the timer at once.
        stepper.SetValue(28);
        QVERIFY(!stepper.IsRunning());
        QCOMPARE(stepper.Value(), 28.0);
    }
};

// Timers need only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(RecipeNameFontTest)
#include "RecipeNameFontTest.moc"
