#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Converters {

/// One value of one nutrient out of a recipe's nutrients, for the nutrition tab. The parameter
/// names the nutrient and a property, optionally a second property whose text follows the
/// first: "TotalFat|DisplayQuantity|Unit", "TotalFat|Percent" (a share of the daily value,
/// with "%").
class NutrientConverter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit NutrientConverter(QObject *parent = nullptr);

    /// `value` is a list of nutrients or a collection model of them. Null (an undefined
    /// value in QML) for no such nutrient, no such property, a value that is no nutrient
    /// list, and a value whose text is "-1" (no estimate).
    Q_INVOKABLE QVariant Convert(const QVariant &value, const QString &parameter) const;
};

} // namespace Orzola::Views::Converters
