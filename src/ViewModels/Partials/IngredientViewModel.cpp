/*
 * Writes one ingredient as a line of text: the quantity scaled from the servings the line states
 * to the servings chosen, then the unit and the name. DisplayLine does the scaling and hands the
 * result to TransformQuantity, which writes either a rounded decimal or a whole number with the
 * nearest table fraction. The chosen number starts at 0, so SetNumberOfServings has to come before
 * a scaled line is read.
 */
#include "ViewModels/Partials/IngredientViewModel.h"

#include "Settings/AppSettings.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace Orzola::ViewModels::Partials {

namespace {

struct KitchenFraction
{
    Decimal Value;
    const char *Text;
};

// No thirds or sixths on purpose: a third shows as the nearest entry, 3/8.
const std::array<KitchenFraction, 14> &Fractions()
{
    // Has to stay in ascending order: TransformQuantity uses the count of smaller entries as an
    // index and compares the neighbours on both sides. Its tests for 0 and 13 depend on the length
    // as well.
    static const std::array<KitchenFraction, 14> fractions{{
        {Decimal(0), "0"},
        {Decimal(1) / Decimal(12), "1/12"},
        {Decimal(1) / Decimal(11), "1/11"},
        {*Decimal::Parse(u"0.1"), "1/10"},
        {Decimal(1) / Decimal(9), "1/9"},
        {*Decimal::Parse(u"0.125"), "1/8"},
        {*Decimal::Parse(u"0.25"), "1/4"},
        {*Decimal::Parse(u"0.375"), "3/8"},
        {*Decimal::Parse(u"0.5"), "1/2"},
        {*Decimal::Parse(u"0.625"), "5/8"},
        {Decimal(2) / Decimal(3), "2/3"},
        {*Decimal::Parse(u"0.75"), "3/4"},
        {*Decimal::Parse(u"0.875"), "7/8"},
        {Decimal(1), "1"},
    }};
    return fractions;
}

} // namespace

IngredientViewModel::IngredientViewModel(const Orzola::Ingredient &ingredient, QObject *parent)
    : Mvvm::PropertyChangedBase(parent)
    , _ingredient(ingredient)
{
}

void IngredientViewModel::SetNumberOfServings(int value)
{
    if (_numberOfServings == value)
        return;
    _numberOfServings = value;
    NotifyOfPropertyChange(QStringLiteral("DisplayLine"));
}

QString IngredientViewModel::DisplayLine() const
{
    if (_ingredient.Name.isEmpty())
        return _ingredient.WholeLine;
    if (_ingredient.Quantity == Decimal(0))
        return _ingredient.Name;

    // Multiplying before dividing keeps whole results whole: 1 for 3 servings, shown for 6, is 1 *
    // 6 / 3 = 2.
    Decimal quantity = _ingredient.Quantity;
    // A line that states no servings cannot be scaled; it shows its own quantity.
    if (_ingredient.OriginalNumberOfServings != _numberOfServings && _ingredient.OriginalNumberOfServings != 0)
        quantity = quantity * Decimal(_numberOfServings) / Decimal(_ingredient.OriginalNumberOfServings);

    const QString &unit = quantity == Decimal(1) ? _ingredient.Unit : _ingredient.UnitPlural;
    return TransformQuantity(quantity) + QLatin1Char(' ') + unit + QLatin1Char(' ') + _ingredient.Name;
}

// With 2.333 the fraction 0.333 has seven entries below it, so it lies between 1/4 and 3/8; 3/8 is
// nearer, and the text is "2 3/8".
QString IngredientViewModel::TransformQuantity(const Decimal &value) const
{
    if (AppSettings::MeasureUnit() == MeasureUnits::Metric && _ingredient.IsDecimal)
        return value.Round(2).ToString(QLocale());

    // Kept as decimals, so a whole part beyond 32 bits still reads right.
    const Decimal whole = value.Truncate();
    const Decimal frac = value - whole;
    const auto &fractions = Fractions();
    // The position frac takes among the table values: the number of entries below it.
    const auto i = std::count_if(fractions.begin(), fractions.end(),
                                 [&frac](const KitchenFraction &entry) { return entry.Value < frac; });
    // Leaves here with a zero fraction, which also keeps the index i - 1 below from going
    // negative.
    if (i == 0)
        return whole.ToString();
    // A fraction above 7/8 goes to the next whole number: 1.9 reads "2".
    if (i == 13)
        return (whole + Decimal(1)).ToString();

    const Decimal &lower = fractions.at(i - 1).Value;
    const Decimal &upper = fractions.at(i).Value;
    // A tie goes to the lower entry.
    const QString chosen =
        QString::fromLatin1(frac - lower <= upper - frac ? fractions.at(i - 1).Text : fractions.at(i).Text);
    // Up to half of 1/12 the nearest entry is 0, so 2.04 reads "2", not "2 0".
    if (chosen == QLatin1String("0"))
        return whole.ToString();
    if (whole == Decimal(0))
        return chosen;
    return whole.ToString() + QLatin1Char(' ') + chosen;
}

void IngredientViewModel::NotifyOfPropertyChange(const QString &propertyName)
{
    // The base is named outright; an unqualified call would enter this override again.
    Mvvm::PropertyChangedBase::NotifyOfPropertyChange(propertyName);
    if (propertyName == QLatin1String("OriginalNumberOfServings"))
        Mvvm::PropertyChangedBase::NotifyOfPropertyChange(QStringLiteral("DisplayLine"));
}

} // namespace Orzola::ViewModels::Partials
