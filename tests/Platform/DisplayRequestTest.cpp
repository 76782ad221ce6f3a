#include "Platform/DisplayRequest.h"
#include "support/ScreenSaverStandIn.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using Orzola::ScreenSaverStandIn;
using Orzola::Platform::DisplayRequest;

// Runs on a private session bus (dbus-run-session); the screen saver is our stand-in.
class DisplayRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs under dbus-run-session");
    }

    void init()
    {
        screenSaver = std::make_unique<ScreenSaverStandIn>();
        QVERIFY(screenSaver->Start());
    }

    void cleanup() { screenSaver.reset(); }

    void oneCookieHoweverOftenItIsAskedFor()
    {
        DisplayRequest request;
        QSignalSpy inhibited(screenSaver.get(), &ScreenSaverStandIn::Inhibited);
        QSignalSpy settled(&request, &DisplayRequest::Settled);

        request.RequestActive();
        request.RequestActive(); // while the first is pending
        // Settled arrives once the pending inhibit has been answered, so the second request above
        // falls into the gap before it.
        QVERIFY(settled.wait());
        request.RequestActive(); // while held

        QVERIFY(request.IsHeld());
        QCOMPARE(inhibited.size(), 1);
        QCOMPARE(screenSaver->LastApplication, QStringLiteral("Orzola"));
        QVERIFY(!screenSaver->LastReason.isEmpty());

        QSignalSpy unInhibited(screenSaver.get(), &ScreenSaverStandIn::UnInhibited);
        request.RequestRelease();
        // The request stops counting as held at once, before the screen saver has received the
        // release.
        QVERIFY(!request.IsHeld());
        QVERIFY(unInhibited.wait());
        QCOMPARE(unInhibited.first().first().toUInt(), inhibited.first().first().toUInt());
        QVERIFY(screenSaver->Held.isEmpty());

        // A second release has nothing to hand back; the next inhibit proves the order.
        request.RequestRelease();
        request.RequestActive();
        QVERIFY(inhibited.wait());
        QCOMPARE(unInhibited.size(), 1);
        QCOMPARE(screenSaver->Held.size(), 1);
    }

    void releaseWhileTheInhibitIsPendingHandsTheCookieBack()
    {
        DisplayRequest request;
        QSignalSpy unInhibited(screenSaver.get(), &ScreenSaverStandIn::UnInhibited);

        request.RequestActive();
        // The cookie is not known yet here, so it can be handed back only after the inhibit's
        // reply has arrived.
        request.RequestRelease();

        QVERIFY(unInhibited.wait());
        QVERIFY(screenSaver->Held.isEmpty());
        QVERIFY(!request.IsHeld());
    }

    void aDestroyedRequestHandsItsCookieBack_data()
    {
        QTest::addColumn<bool>("waitForTheCookie");
        QTest::newRow("held") << true;
        QTest::newRow("pending") << false;
    }

    void aDestroyedRequestHandsItsCookieBack()
    {
        QFETCH(bool, waitForTheCookie);
        auto request = std::make_unique<DisplayRequest>();
        QSignalSpy unInhibited(screenSaver.get(), &ScreenSaverStandIn::UnInhibited);
        QSignalSpy settled(request.get(), &DisplayRequest::Settled);
        request->RequestActive();
        if (waitForTheCookie) {
            QVERIFY(settled.wait());
        }

        // In the pending row the object is gone before the reply with the cookie arrives, yet the
        // cookie must still be returned.
        request.reset();

        QVERIFY(unInhibited.wait());
        QVERIFY(screenSaver->Held.isEmpty());
    }

    void releaseAllReleasesEveryLiveRequest()
    {
        DisplayRequest first;
        DisplayRequest second;
        QSignalSpy firstSettled(&first, &DisplayRequest::Settled);
        QSignalSpy secondSettled(&second, &DisplayRequest::Settled);
        first.RequestActive();
        second.RequestActive();
        QVERIFY(firstSettled.wait());
        // The second signal may have come while the first was awaited; a wait() would then look
        // for a further one and time out.
        QTRY_COMPARE(secondSettled.size(), 1);
        QCOMPARE(screenSaver->Held.size(), 2);

        QSignalSpy unInhibited(screenSaver.get(), &ScreenSaverStandIn::UnInhibited);
        DisplayRequest::ReleaseAll();

        QTRY_COMPARE(unInhibited.size(), 2);
        QVERIFY(screenSaver->Held.isEmpty());
    }

    void nothingWhenTheDesktopHasNoScreenSaver()
    {
        screenSaver->Stop();
        DisplayRequest request;
        QSignalSpy settled(&request, &DisplayRequest::Settled);

        request.RequestActive();

        // Settled is also emitted when the request fails, so a caller is not left waiting.
        QVERIFY(settled.wait());
        QVERIFY(!request.IsHeld());
        request.RequestRelease(); // nothing to hand back, nothing fails
        QVERIFY(!request.IsHeld());
    }

private:
    std::unique_ptr<ScreenSaverStandIn> screenSaver;
};

QTEST_GUILESS_MAIN(DisplayRequestTest)
#include "DisplayRequestTest.moc"
