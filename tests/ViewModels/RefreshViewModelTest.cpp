/*
 * Checks the wording for the age of the last load and when the refresh bar is visible. The phrase
 * comes from a static function of two times, so it is tested without a bar. Visibility depends on
 * both the refresh state and the last scroll direction: the state says whether the bar is needed,
 * and scrolling hides it or brings it back. A signal spy confirms that a change of visibility is
 * announced once.
 */
#include "ViewModels/Partials/RefreshViewModel.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using Orzola::ViewModels::Partials::RefreshViewModel;

// The refresh bar: its states and the age of the last personalisation.
class RefreshViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastLoadedPhrase_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("phrase");

        const QString hours = QStringLiteral("a few hours ago");
        const QString minutes = QStringLiteral("a few minutes ago");
        const QString seconds = QStringLiteral("a few seconds ago");
        // The largest whole unit picks the phrase: 2 * 3600 + 600 = 7800 s is over an hour, so the
        // 10 minutes don't matter.
        QTest::newRow("2 h 10 min") << qint64(2 * 3600 + 600) << hours;
        QTest::newRow("10 min 5 s") << qint64(605) << minutes;
        QTest::newRow("40 s") << qint64(40) << seconds;
        // The limits belong to the larger unit: 60 s is already minutes, while 3599 s is not yet
        // hours.
        QTest::newRow("exactly 1 min") << qint64(60) << minutes;
        QTest::newRow("59 min 59 s") << qint64(3599) << minutes;
        // There is no phrase for days, so 87600 s still reads as hours.
        QTest::newRow("1 day 20 min") << qint64(86400 + 1200) << hours;
        QTest::newRow("exactly 2 days") << qint64(2 * 86400) << hours;
        // A load time 3 hours ahead of now gives a negative age, which falls to the smallest
        // phrase.
        QTest::newRow("in the future") << qint64(-3 * 3600) << seconds;
    }

    void lastLoadedPhrase()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, phrase);
        // The clock is read once and used for both times, so the age is exact. With a second
        // reading, 3599 s could slip to a full hour.
        const QDateTime now = QDateTime::currentDateTime();

        QCOMPARE(RefreshViewModel::LastLoadedPhrase(now.addSecs(-secondsAgo), now), phrase);
    }

    void refreshStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("loading");

        QTest::newRow("visible, spinning") << int(RefreshViewModel::VisibleSpinning) << true << true;
        QTest::newRow("visible, not spinning") << int(RefreshViewModel::VisibleNotSpinning) << true << false;
        QTest::newRow("hidden") << int(RefreshViewModel::Hidden) << false << false;
        // A number outside the known states must act like the hidden one.
        QTest::newRow("unknown value") << 7 << false << false;
    }

    void refreshStates()
    {
        QFETCH(int, state);
        QFETCH(bool, visible);
        QFETCH(bool, loading);
        RefreshViewModel refresh;
        QSignalSpy visibleChanged(&refresh, &RefreshViewModel::IsVisibleChanged);

        refresh.SetRefreshState(state);

        QCOMPARE(refresh.IsVisible(), visible);
        QCOMPARE(refresh.IsLoading(), loading);
        // A new bar starts hidden, so setting a hidden state changes nothing and raises no signal.
        QCOMPARE(visibleChanged.size(), visible ? 1 : 0);
    }

    void scrollingShowsTheBarOnlyOnceNeeded()
    {
        RefreshViewModel refresh;
        QSignalSpy visibleChanged(&refresh, &RefreshViewModel::IsVisibleChanged);

        refresh.SetRefreshState(RefreshViewModel::Hidden);
        refresh.RecipeListScrolled(RefreshViewModel::Up);
        QVERIFY(!refresh.IsVisible());

        // Needed again while already scrolled up: the bar must still appear.
        visibleChanged.clear();
        refresh.SetRefreshState(RefreshViewModel::VisibleSpinning);
        QVERIFY(refresh.IsVisible());
        QCOMPARE(visibleChanged.size(), 1);

        // A sideways scroll leaves the bar alone. Down hides it without ending the need for it, so
        // the next Up shows it again.
        refresh.RecipeListScrolled(RefreshViewModel::Left);
        QVERIFY(refresh.IsVisible());
        refresh.RecipeListScrolled(RefreshViewModel::Down);
        QVERIFY(!refresh.IsVisible());
        refresh.RecipeListScrolled(RefreshViewModel::Up);
        QVERIFY(refresh.IsVisible());
    }
};

QTEST_MAIN(RefreshViewModelTest)
#include "RefreshViewModelTest.moc"
