/*
 * Tests the parallax movement of pictures, first as arithmetic on PictureTop and then on live
 * windows. Create builds a new window from the QML text below for each live test, and the tests
 * reach its items through the window's alias properties. Setting the Flickable's contentY moves
 * the items' place in the window, and the pictures' y is then polled, since it may follow after
 * the event loop has run. The behaviours are set both in the QML and from C++.
 */
#include "Views/Behaviors/ScrollBehavior.h"
#include "Views/Controls/ParallaxScrollingImage.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Orzola_ViewsPlugin)

using Orzola::Views::Behaviors::ScrollBehavior;
using Orzola::Views::Controls::ParallaxScrollingImage;

namespace {

// A window 313 wide (a movement range of 100) and 800 high, with a scrolling page.
const QByteArray page = R"(
import QtQuick
import Orzola.Views

Window {
    width: 313
    height: 800
    visible: true
    property alias flick: flick
    property alias parallax: parallax
    property alias faded: faded
    property alias plain: plain

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: 3000

        ParallaxScrollingImage {
            id: parallax
            y: 400
            size: 200
            source: "qrc:/qt/qml/Orzola/Views/Assets/recipe-placeholder.svg"
        }

        Item {
            y: 1000
            width: 100
            height: 100

            Image {
                id: plain
                ScrollBehavior.enabled: true
            }
        }

        Rectangle {
            id: faded
            width: 10
            height: 10
        }
    }
}
)";

} // namespace

class ParallaxBehaviorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The module lies under this resource path, so it has to be added before the first Create.
    void initTestCase() { m_engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

    void thePictureMovesWithItsPlaceInTheWindow_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<qreal>("y");
        QTest::addColumn<std::optional<qreal>>("top");

        // With half = 100 / 2 = 50, the top is half * y / 800 - half: y = 400 gives 25 - 50 = -25,
        // and y = 0 gives -50.
        QTest::newRow("at the top") << 100 << 0.0 << std::optional<qreal>(-50);
        QTest::newRow("half way") << 100 << 400.0 << std::optional<qreal>(-25);
        QTest::newRow("at the bottom") << 100 << 800.0 << std::optional<qreal>(0);
        // Above the window the same line goes on: 50 * -200 / 800 - 50 = -62.5.
        QTest::newRow("above the window") << 100 << -200.0 << std::optional<qreal>(-62.5);
        // One past the height of 800 there is no answer, while 800 itself still gives 0.
        QTest::newRow("below the window") << 100 << 801.0 << std::optional<qreal>();
        // 101 / 2 is taken as 50, not 50.5.
        QTest::newRow("odd range halves down") << 101 << 0.0 << std::optional<qreal>(-50);
    }

    void thePictureMovesWithItsPlaceInTheWindow()
    {
        QFETCH(int, range);
        QFETCH(qreal, y);
        QFETCH(std::optional<qreal>, top);

        QCOMPARE(ParallaxScrollingImage::PictureTop(range, y, 800), top);
    }

    void scrollingThePageMovesTheParallaxPicture()
    {
        std::unique_ptr<QObject> window = Create();
        auto *parallax = window->property("parallax").value<ParallaxScrollingImage *>();
        auto *flick = window->property("flick").value<QQuickItem *>();
        QVERIFY(parallax && parallax->Image());
        QCOMPARE(ParallaxScrollingImage::MovementRange(), 100);
        // The picture is larger than its frame by the range in each direction.
        QCOMPARE(parallax->width(), 200.0);
        // 200 for the frame plus the range of 100.
        QCOMPARE(parallax->Image()->width(), 300.0);
        QCOMPARE(parallax->Image()->height(), 300.0);
        // The frame's y of 400 in an 800 high window is the "half way" row.
        QTRY_COMPARE(parallax->Image()->y(), -25.0);

        flick->setProperty("contentY", 400);
        QTRY_COMPARE(parallax->Image()->y(), -50.0);
        // The frame stands at 400 - 600 = -200, as in the "above the window" row.
        flick->setProperty("contentY", 600);
        QTRY_COMPARE(parallax->Image()->y(), -62.5);
        // Below the window it stays where it was.
        flick->setProperty("contentY", -500);
        // The frame is now at 400 + 500 = 900. No change is expected, so a polling compare would
        // pass at once; the wait gives a wrong move time to happen.
        QTest::qWait(20);
        QCOMPARE(parallax->Image()->y(), -62.5);
    }

    void aPlainImageMovesBySixtyTimesItsPlace()
    {
        std::unique_ptr<QObject> window = Create();
        auto *plain = window->property("plain").value<QQuickItem *>();
        auto *flick = window->property("flick").value<QQuickItem *>();

        flick->setProperty("contentY", 600);
        // The item holding the image stands at 1000 - 600 = 400, which gives 30. The image's own
        // offset does not enter the figure.
        QTRY_COMPARE(plain->y(), 60 * 400 / 800.0);
        flick->setProperty("contentY", 1400);
        // At 1000 - 1400 = -400 the movement turns negative, to -30, with no stop at the window's
        // top.
        QTRY_COMPARE(plain->y(), 60 * -400 / 800.0);
    }

    void everyChangeOfEnabledRegistersAnImageAgain()
    {
        std::unique_ptr<QObject> window = Create();
        auto *plain = window->property("plain").value<QQuickItem *>();
        auto *faded = window->property("faded").value<QQuickItem *>();
        // Counted before the calls below: enabling it in the QML has entered the image once.
        const qsizetype before = ScrollBehavior::Images().count(plain);

        qobject_cast<ScrollBehavior *>(qmlAttachedPropertiesObject<ScrollBehavior>(plain))->SetEnabled(false);
        qobject_cast<ScrollBehavior *>(qmlAttachedPropertiesObject<ScrollBehavior>(faded))->SetEnabled(true);

        QCOMPARE(before, 1);
        // Switching off adds a second entry instead of removing the first.
        QCOMPARE(ScrollBehavior::Images().count(plain), 2);
        // A Rectangle is not an Image, so enabling the behaviour on it enters nothing.
        QVERIFY(!ScrollBehavior::Images().contains(faded));
    }

    void everyChangeOfIsEnabledFadesTheItemIn()
    {
        std::unique_ptr<QObject> window = Create();
        auto *faded = window->property("faded").value<QQuickItem *>();
        QQmlProperty fade(faded, QStringLiteral("ImageFadeInBehavior.isEnabled"), qmlContext(faded));

        // Writing false starts the same fade as writing true.
        for (const bool enabled : {true, false}) {
            fade.write(enabled);
            // Read before the event loop runs again, so the opacity must have dropped within the
            // write itself.
            QVERIFY(faded->opacity() < 0.05);
            QTRY_COMPARE(faded->opacity(), 1.0);
        }
    }

private:
    // Builds the page from memory, with the URL serving as its base. The caller owns the window;
    // if creation fails, the errors are printed and null is returned.
    std::unique_ptr<QObject> Create()
    {
        QQmlComponent component(&m_engine);
        component.setData(page, QUrl(QStringLiteral("qrc:/ParallaxPage.qml")));
        std::unique_ptr<QObject> window(component.create());
        if (!window) {
            qWarning() << component.errorString();
        }
        return window;
    }

    // The windows are locals of the tests, so they are gone before the engine that made them.
    QQmlEngine m_engine;
};

QTEST_MAIN(ParallaxBehaviorsTest)
#include "ParallaxBehaviorsTest.moc"
