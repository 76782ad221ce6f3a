#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Converters {

/// A recipe detail's value with its unit, as a tab header shows it: "12 Count",
/// "350 Calories", "75 min", "1 hour", "1½ hours"; a value that is no number stays alone.
class DetailValueConverter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DetailValueConverter(QObject *parent = nullptr);

    Q_INVOKABLE static QString Convert(const QString &value, const QString &unit);
};

} // namespace Orzola::Views::Converters
