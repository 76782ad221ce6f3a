#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Converters {

/// Visible when there is a value (an empty text is one); any parameter given inverts it.
/// No page calls it now; it stays on purpose, as the one rule for "shown when set" that a
/// view reaches for instead of its own test of null (ConvertersTest covers it).
class NullToVisibilityConverter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit NullToVisibilityConverter(QObject *parent = nullptr);

    Q_INVOKABLE bool Convert(const QVariant &value, const QVariant &parameter = {}) const;
};

} // namespace Orzola::Views::Converters
