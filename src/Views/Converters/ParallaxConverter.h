#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Converters {

/// A position (in pages) to a distance in pixels, in page widths from a start position.
/// No page calls it now; it stays on purpose, as the one parallax rule for a view that moves
/// with a flip view's position (ConvertersTest covers it).
class ParallaxConverter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ParallaxConverter(QObject *parent = nullptr);

    /// (position − startIndex − index) × width × factor for a real position; 0 for anything
    /// else (an integer, nothing). `width` is the window's width when the page was made.
    Q_INVOKABLE double Convert(const QVariant &value, double width, int index = 0, double factor = 1.0,
                               double startIndex = 2.0) const;
};

} // namespace Orzola::Views::Converters
