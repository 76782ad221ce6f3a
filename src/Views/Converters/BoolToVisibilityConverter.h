#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Converters {

/// A flag to visibility; any parameter given (not undefined or null) inverts it.
/// No page calls it now (pages bind `visible` to a flag); it stays on purpose, as the one
/// inverting rule for a view that needs it (ConvertersTest covers it).
class BoolToVisibilityConverter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit BoolToVisibilityConverter(QObject *parent = nullptr);

    Q_INVOKABLE bool Convert(bool value, const QVariant &parameter = {}) const;
    Q_INVOKABLE bool ConvertBack(bool visible, const QVariant &parameter = {}) const;
};

} // namespace Orzola::Views::Converters
