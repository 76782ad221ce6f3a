#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Helpers {

/// The background of a row of the alternating-row lists.
class AlternatingRowBackground : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AlternatingRowBackground(QObject *parent = nullptr);

    /// Rows 0, 2, 4… take `alternating`, rows 1, 3, 5… `row`, and `fallback` where the chosen
    /// one is null; undefined (the row keeps its own) when neither is set.
    Q_INVOKABLE QVariant At(int index, const QVariant &row, const QVariant &alternating,
                            const QVariant &fallback) const;
};

} // namespace Orzola::Views::Helpers
