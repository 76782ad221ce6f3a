/*
 * Checks the application icon in its two uses, as an image provider and as the window's icon.
 * Sizes and opacity are checked directly; the bitmaps are also compared with the SVG, drawn afresh
 * at the same size, by their mean channel difference.
 */
#include "App/AppIcon.h"

#include <QImageReader>
#include <QTest>

#include <cstdlib>

using namespace Orzola;

namespace {

// The mean difference of two images' channels, 0 to 255.
double MeanDifference(const QImage &left, const QImage &right)
{
    // Both images get four bytes per pixel in the same order, so bytes can be compared by
    // position. The right image must be at least as large as the left, and neither may be empty;
    // the caller checks this first. In a single pixel, one channel off by 40 gives 40 / 4 = 10.
    const QImage a = left.convertToFormat(QImage::Format_RGBA8888);
    const QImage b = right.convertToFormat(QImage::Format_RGBA8888);
    long long total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *lineA = a.constScanLine(y);
        const uchar *lineB = b.constScanLine(y);
        for (int x = 0; x < a.width() * 4; ++x)
            total += std::abs(int(lineA[x]) - int(lineB[x]));
    }
    return double(total) / (double(a.width()) * a.height() * 4);
}

} // namespace

class AppIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splashPictureHasTheSizeAskedFor_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");

        // The result is square: (64, 200) gives 200 by 200, and (128, 0) gives 128 by 128. Only
        // without a positive side does the largest rendition, 256, decide.
        QTest::newRow("no size: the largest rendition") << QSize() << QSize(256, 256);
        QTest::newRow("empty size: the largest rendition") << QSize(0, 0) << QSize(256, 256);
        QTest::newRow("a rendition's size") << QSize(128, 128) << QSize(128, 128);
        QTest::newRow("between renditions") << QSize(100, 100) << QSize(100, 100);
        QTest::newRow("below the smallest") << QSize(16, 16) << QSize(16, 16);
        QTest::newRow("above the largest") << QSize(512, 512) << QSize(512, 512);
        QTest::newRow("one side given") << QSize(128, 0) << QSize(128, 128);
        QTest::newRow("not square: the larger side") << QSize(64, 200) << QSize(200, 200);
    }

    void splashPictureHasTheSizeAskedFor()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);

        AppIcon provider;
        QSize size;
        const QImage image = provider.requestImage(QStringLiteral("splash"), &size, requested);
        QCOMPARE(image.size(), expected);
        // The size is also reported through the pointer and has to agree with the image returned.
        QCOMPARE(size, expected);
        // The icon's tile fills its middle.
        QCOMPARE(qAlpha(image.pixel(expected.width() / 2, expected.height() / 2)), 255);
    }

    // The bitmaps come from the build's rendering of the SVG: a stale or broken step shows here.
    void renditionsShowTheSvgIcon_data()
    {
        QTest::addColumn<int>("pixels");
        for (const int pixels : AppIcon::Sizes)
            QTest::addRow("%d pixels", pixels) << pixels;
    }

    void renditionsShowTheSvgIcon()
    {
        QFETCH(int, pixels);

        QImageReader svg(QStringLiteral(":/qt/qml/Orzola/Views/Assets/orzola.svg"));
        // Set before reading, so that the SVG is drawn at this size.
        svg.setScaledSize(QSize(pixels, pixels));
        const QImage drawn = svg.read();
        QVERIFY2(!drawn.isNull(), qPrintable(svg.errorString()));
        AppIcon provider;
        // No size is wanted back, so the pointer is null.
        const QImage rendition = provider.requestImage({}, nullptr, QSize(pixels, pixels));
        QCOMPARE(rendition.size(), drawn.size());
        // Two renderers smooth edges differently; a different picture differs by far more.
        QVERIFY2(MeanDifference(rendition, drawn) < 6, qPrintable(QString::number(MeanDifference(rendition, drawn))));
    }

    void windowIconHasEveryRendition()
    {
        const QIcon icon = AppIcon::WindowIcon();
        QList<QSize> sizes;
        for (const int pixels : AppIcon::Sizes)
            sizes.append(QSize(pixels, pixels));
        // The comparison includes the order, so the icon has to list its sizes as AppIcon::Sizes
        // does.
        QCOMPARE(icon.availableSizes(), sizes);
        for (const int pixels : {16, 32, 48, 256}) {
            const QPixmap pixmap = icon.pixmap(QSize(pixels, pixels));
            QCOMPARE(pixmap.size(), QSize(pixels, pixels));
            // A blank pixmap would have the right size too; an opaque centre, (8, 8) at 16 pixels,
            // rules that out.
            QCOMPARE(qAlpha(pixmap.toImage().pixel(pixels / 2, pixels / 2)), 255);
        }
    }
};

// Creates the application object first, which QPixmap needs.
QTEST_MAIN(AppIconTest)

#include "AppIconTest.moc"
