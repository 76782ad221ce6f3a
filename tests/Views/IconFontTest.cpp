#include "Views/Helpers/IconFont.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

namespace IconFont = Orzola::Views::Helpers::IconFont;

class IconFontTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theTrueTypeFileDrawsTheIcons()
    {
        // The file is found and holds the family Icon.qml names.
        QVERIFY(IconFont::UseTrueTypeFile());
        QVERIFY(IconFont::UseTrueTypeFile());
        QFont font(IconFont::Family());
        font.setPixelSize(24);
        QCOMPARE(QFontInfo(font).family(), IconFont::Family());

        // An icon's name shapes to the one glyph of its ligature.
        QTextLayout layout(QStringLiteral("favorite_border"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().glyphIndexes().size(), 1);
    }
};

QTEST_MAIN(IconFontTest)
#include "IconFontTest.moc"
