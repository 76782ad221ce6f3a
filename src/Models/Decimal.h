#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

class QLocale;

namespace Orzola {

/// An exact decimal number: a 96-bit integer coefficient, a sign and a power-of-ten
/// scale from 0 to 28. Results keep the scale their operands give them (1.50 × 2 is
/// 3.00, 1.5 + 1.25 is 2.75); a result with more than 28 decimals or a coefficient
/// beyond 96 bits is rounded half to even. Overflow and division by zero throw
/// (std::overflow_error, std::domain_error) instead of wrapping.
class Decimal
{
public:
    enum class MidpointRounding { ToEven, AwayFromZero };

    Decimal() = default;
    Decimal(int value);

    /// Invariant text: optional blanks around, an optional leading sign, digits with an
    /// optional "." (digits needed on at least one side). No exponent, no group
    /// separators. More than 28 decimals are rounded; no value for bad text or overflow.
    static std::optional<Decimal> Parse(QStringView text);

    /// The double rounded to 15 significant digits, trailing zeros dropped (0.1 gives
    /// 0.1, 2.0 gives 2). Throws std::overflow_error for NaN, infinities and values
    /// outside the range.
    static Decimal FromDouble(double value);

    /// Invariant text with as many decimals as the scale: "3.00", "-0.5", "12".
    QString ToString() const;
    /// As ToString(), with the locale's decimal point and minus sign; never grouped.
    QString ToString(const QLocale &locale) const;

    /// Truncated toward zero; std::overflow_error outside the target's range.
    int ToInt32() const;
    qint64 ToInt64() const;
    double ToDouble() const;

    /// Rounded to at most `decimals` decimals (0 to 28); a value with fewer keeps its scale.
    Decimal Round(int decimals = 0, MidpointRounding mode = MidpointRounding::ToEven) const;
    /// The whole part, toward zero, with scale 0.
    Decimal Truncate() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &left, const Decimal &right);
    friend Decimal operator-(const Decimal &left, const Decimal &right);
    friend Decimal operator*(const Decimal &left, const Decimal &right);
    friend Decimal operator/(const Decimal &left, const Decimal &right);

    /// By value: 1.5 equals 1.50.
    friend bool operator==(const Decimal &left, const Decimal &right);
    friend std::strong_ordering operator<=>(const Decimal &left, const Decimal &right);

private:
    __extension__ typedef unsigned __int128 Coefficient;

    Decimal(Coefficient coefficient, int scale, bool negative);

    Coefficient m_coefficient = 0;
    int m_scale = 0;
    bool m_negative = false;

    friend class DecimalArithmetic;
};

} // namespace Orzola
