// Prints how long the picture provider takes to read a photograph larger than its tile, the
// way a tile asks for it, against the same read with the centred clip left off libjpeg's
// 8-pixel grid (which makes the reader decode the whole picture and scale it after). Runs
// alternate between the two sides and medians are printed. It measures and prints; it checks
// nothing.

#include "Views/Helpers/PictureImageProvider.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextStream>
#include <QtMath>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Orzola::Views::PictureImageProvider;

constexpr int rounds = 41;

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// A photograph's worth of detail: gradients under noise, as JPEG at a usual quality.
QByteArray Photograph(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random() % 48);
            line[x] = qRgb((x * 255 / size.width() + noise) % 256, (y * 255 / size.height() + noise) % 256,
                           (x + y + noise) % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The read a tile asked for before its clip was put on the grid.
QImage UnalignedFilling(QByteArray bytes, const QSize &wanted)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const qreal scale = qMax(qreal(wanted.width()) / size.width(), qreal(wanted.height()) / size.height());
    const QSize shown(qMin(size.width(), qCeil(wanted.width() / scale)),
                      qMin(size.height(), qCeil(wanted.height() / scale)));
    reader.setClipRect(QRect(QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown));
    reader.setScaledSize(wanted);
    return reader.read();
}

template <typename Read>
double Milliseconds(Read read)
{
    QElapsedTimer timer;
    timer.start();
    const QImage image = read();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (image.isNull())
        qFatal("The picture could not be read");
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    const QSize pictureSize(1600, 1067);
    const QByteArray picture = Photograph(pictureSize);
    out << "A " << pictureSize.width() << "x" << pictureSize.height() << " JPEG of " << picture.size() / 1024
        << " KiB, median of " << rounds << " reads each, in ms\n";
    out << "tile        on the grid   off the grid\n";
    for (const QSize tile : {QSize(300, 200), QSize(333, 222), QSize(250, 250), QSize(420, 236), QSize(700, 467)}) {
        std::vector<double> aligned;
        std::vector<double> unaligned;
        for (int round = 0; round < rounds; ++round) {
            aligned.push_back(Milliseconds([&] { return PictureImageProvider::Filling(picture, tile, nullptr); }));
            unaligned.push_back(Milliseconds([&] { return UnalignedFilling(picture, tile); }));
        }
        out << QStringLiteral("%1x%2").arg(tile.width()).arg(tile.height()).leftJustified(12)
            << QString::number(Median(aligned), 'f', 2).leftJustified(14) << QString::number(Median(unaligned), 'f', 2)
            << "\n";
    }
    return 0;
}
