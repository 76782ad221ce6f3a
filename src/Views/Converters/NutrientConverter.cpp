/*
 * Looks up one nutrient by name and returns text built from its properties. Convert splits the
 * parameter at "|", has nutrientsOf bring the accepted kinds of input into one list, and reads the
 * properties by name through propertyText. A failed step ends in an invalid variant, except a
 * missing third property, which adds nothing.
 */
#include "Views/Converters/NutrientConverter.h"

#include "Models/Entities/Nutrient.h"
#include "Mvvm/BindableCollectionBase.h"

#include <QList>
#include <QMetaProperty>

#include <algorithm>
#include <optional>

namespace Orzola::Views::Converters {

namespace {

// Tries a typed list, then a collection model, then a variant list. One item of another type
// rejects the whole input, whereas an empty list or model is accepted and simply holds no match.
std::optional<QList<Nutrient>> nutrientsOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<Nutrient>>())
        return value.value<QList<Nutrient>>();
    QList<Nutrient> nutrients;
    // A value that holds no object gives a null pointer here, and the cast then fails, so the
    // variant list is tried next.
    if (auto *model = qobject_cast<Mvvm::BindableCollectionBase *>(value.value<QObject *>())) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant item = model->data(model->index(row), Mvvm::BindableCollectionBase::ItemRole);
            if (item.metaType() != QMetaType::fromType<Nutrient>())
                return std::nullopt;
            nutrients.append(item.value<Nutrient>());
        }
        return nutrients;
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant &item : value.toList()) {
            if (item.metaType() != QMetaType::fromType<Nutrient>())
                return std::nullopt;
            nutrients.append(item.value<Nutrient>());
        }
        return nutrients;
    }
    return std::nullopt;
}

std::optional<QString> propertyText(const Nutrient &nutrient, const QString &name)
{
    const QMetaObject &meta = Nutrient::staticMetaObject;
    const int index = meta.indexOfProperty(name.toUtf8().constData());
    if (index < 0)
        return std::nullopt;
    // Nutrient is read as a gadget, a value type with a meta-object but no QObject base, so the
    // property needs this call instead of read().
    const QVariant read = meta.property(index).readOnGadget(&nutrient);
    if (!read.isValid())
        return std::nullopt;
    return read.toString();
}

} // namespace

NutrientConverter::NutrientConverter(QObject *parent)
    : QObject(parent)
{
}

QVariant NutrientConverter::Convert(const QVariant &value, const QString &parameter) const
{
    const QStringList parts = parameter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return {};
    const std::optional<QList<Nutrient>> nutrients = nutrientsOf(value);
    if (!nutrients)
        return {};
    // The first nutrient of that name wins if there are several.
    const auto found = std::find_if(nutrients->cbegin(), nutrients->cend(),
                                    [&](const Nutrient &nutrient) { return nutrient.Name == parts[0]; });
    if (found == nutrients->cend())
        return {};
    std::optional<QString> text = propertyText(*found, parts[1]);
    // Tested before any suffix is added; after the next step the text would be "-1%" and no longer
    // match.
    if (!text || *text == QLatin1String("-1"))
        return {};
    if (parts[1] == QLatin1String("Percent"))
        text->append(QLatin1Char('%'));
    // Added without a space: a quantity of "5" and a unit of "g" give "5g". With four or more
    // parts the third is ignored.
    if (parts.size() == 3)
        text->append(propertyText(*found, parts[2]).value_or(QString()));
    return *text;
}

} // namespace Orzola::Views::Converters
