#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Converters {

/// Counts shortened for reading: 1.2k, 12k, 2,147m, in the application's locale.
class ReadableLargeNumberConverter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ReadableLargeNumberConverter(QObject *parent = nullptr);

    Q_INVOKABLE QString Convert(int value) const;
};

} // namespace Orzola::Views::Converters
