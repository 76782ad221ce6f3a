/*
 * Calculates with decimal numbers held as a 96-bit whole coefficient, a scale of 0 to 28 and a
 * sign, so 1.50 is 150 with scale 2. Parsing, conversion from double, sums, products and rounding
 * build a WideInteger and hand it to DecimalArithmetic::Reduced, which drops decimals until the
 * value fits and throws when whole digits would be lost. Division makes its quotient digit by
 * digit and needs Reduced just when rounding overflows the coefficient. Equality goes by value,
 * not by scale. Zero carries no minus sign, and comparison relies on that.
 */
#include "Models/Decimal.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Orzola {

namespace {

// The __extension__ mark keeps a pedantic build from complaining about the non-standard 128-bit
// type.
__extension__ typedef unsigned __int128 UInt128;

constexpr int MaxScale = 28;
// 79228162514264337593543950335, which has 29 digits: 28 digits fit whatever they are, 29 only up
// to this value.
constexpr UInt128 MaxCoefficient = (UInt128(1) << 96) - 1;
// Beyond this many significant digits a parsed fraction only decides the rounding.
constexpr int MaxParsedDigits = 40;
// The index is the exponent. 10^9 is the largest power of ten that fits 32 bits, which is why
// larger powers are applied in steps of nine.
constexpr std::array<std::uint32_t, 10> PowersOfTen = {1u,      10u,      100u,      1000u,      10000u,
                                                       100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

const char *const DecimalOverflowText = "Value was either too large or too small for a Decimal.";

enum class Rounding { ToEven, AwayFromZero, TowardZero };

// The decision needs the last digit dropped, whether something non-zero lay below it, and whether
// the kept number is odd. To even, 2.5 stays 2, 3.5 becomes 4, and 2.51 becomes 3 because the rest
// lifts it above the midpoint.
bool RoundsUp(Rounding rounding, std::uint32_t droppedDigit, bool droppedRestNonZero, bool odd)
{
    switch (rounding) {
    case Rounding::ToEven:
        return droppedDigit > 5 || (droppedDigit == 5 && (droppedRestNonZero || odd));
    case Rounding::AwayFromZero:
        return droppedDigit >= 5;
    case Rounding::TowardZero:
        return false;
    }
    return false;
}

// Unsigned 256-bit integer: holds any full product of two coefficients and any
// coefficient aligned to scale 28, so intermediate results are exact.
class WideInteger
{
public:
    WideInteger() = default;

    explicit WideInteger(UInt128 value)
    {
        for (int i = 0; i < 4; ++i) {
            m_limbs[i] = static_cast<std::uint32_t>(value);
            value >>= 32;
        }
    }

    // Schoolbook multiplication by 32-bit limbs, lowest first. The 64-bit part cannot overflow:
    // (2^32 - 1)^2 plus two further values of 2^32 - 1 is exactly 2^64 - 1.
    static WideInteger Product(UInt128 left, UInt128 right)
    {
        const WideInteger a(left);
        const WideInteger b(right);
        WideInteger result;
        for (std::size_t i = 0; i < 4; ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < 4; ++j) {
                const std::uint64_t part = std::uint64_t(a.m_limbs[i]) * b.m_limbs[j] + result.m_limbs[i + j] + carry;
                result.m_limbs[i + j] = static_cast<std::uint32_t>(part);
                carry = part >> 32;
            }
            // Earlier rows reached no further than limb i + 3, so this limb is still zero and can
            // be assigned rather than added to.
            result.m_limbs[i + 4] = static_cast<std::uint32_t>(carry);
        }
        return result;
    }

    bool IsZero() const
    {
        return std::all_of(m_limbs.begin(), m_limbs.end(), [](std::uint32_t limb) { return limb == 0; });
    }

    // A coefficient takes up the three lowest limbs, 96 bits; the other five must be zero.
    bool FitsCoefficient() const
    {
        return std::all_of(m_limbs.begin() + 3, m_limbs.end(), [](std::uint32_t limb) { return limb == 0; });
    }

    bool IsOdd() const { return (m_limbs[0] & 1u) != 0; }

    // Gives the lowest 128 bits and drops the rest, so the value has to be tested with
    // FitsCoefficient first.
    UInt128 Low() const
    {
        UInt128 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 32) | m_limbs[i];
        return value;
    }

    void MultiplyBy(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t &limb : m_limbs) {
            const std::uint64_t part = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(part);
            carry = part >> 32;
        }
    }

    // An exponent of 28 is applied as 9, 9, 9 and 1. Zero or a negative exponent leaves the number
    // unchanged.
    void MultiplyByPowerOfTen(int exponent)
    {
        while (exponent > 0) {
            const int step = std::min(exponent, 9);
            MultiplyBy(PowersOfTen[step]);
            exponent -= step;
        }
    }

    /// Divides in place and returns the remainder.
    std::uint32_t DivideBy(std::uint32_t divisor)
    {
        std::uint64_t remainder = 0;
        // Runs from the highest limb down, as long division does. The remainder stays below the
        // divisor, so each quotient part fits its 32-bit limb.
        for (auto limb = m_limbs.rbegin(); limb != m_limbs.rend(); ++limb) {
            const std::uint64_t current = (remainder << 32) | *limb;
            *limb = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        return static_cast<std::uint32_t>(remainder);
    }

    void Add(const WideInteger &other)
    {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < m_limbs.size(); ++i) {
            const std::uint64_t sum = std::uint64_t(m_limbs[i]) + other.m_limbs[i] + carry;
            m_limbs[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
    }

    void AddSmall(std::uint32_t value) { Add(WideInteger(value)); }

    /// Requires other <= *this.
    void Subtract(const WideInteger &other)
    {
        // A negative difference borrows 2^32 from the next limb. With a larger other the last
        // borrow would be lost and the result would wrap around, hence the precondition.
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < m_limbs.size(); ++i) {
            std::int64_t difference = std::int64_t(m_limbs[i]) - other.m_limbs[i] - borrow;
            borrow = difference < 0 ? 1 : 0;
            if (difference < 0)
                difference += std::int64_t(1) << 32;
            m_limbs[i] = static_cast<std::uint32_t>(difference);
        }
    }

    friend std::strong_ordering operator<=>(const WideInteger &left, const WideInteger &right)
    {
        // Limbs are stored lowest first, so they are compared in reverse to let the most
        // significant difference decide.
        return std::lexicographical_compare_three_way(left.m_limbs.rbegin(), left.m_limbs.rend(),
                                                      right.m_limbs.rbegin(), right.m_limbs.rend());
    }

private:
    std::array<std::uint32_t, 8> m_limbs{};
};

// Changes the form, not the value: 1500 with scale 3 becomes 15 with scale 1. It stops at scale 0,
// so zeros of the whole part stay, and a zero coefficient ends with scale 0.
void StripTrailingZeros(UInt128 &coefficient, int &scale)
{
    while (scale > 0 && coefficient % 10 == 0) {
        coefficient /= 10;
        --scale;
    }
}

} // namespace

// Implementation of the arithmetic, with access to the representation.
class DecimalArithmetic
{
public:
    /// The exact value `value` × 10^-scale brought to at most `maxScale` decimals and
    /// 96 bits; `sticky` tells that non-zero digits below `value` were already dropped.
    static Decimal Reduced(WideInteger value, int scale, bool negative, int maxScale, Rounding rounding,
                           bool sticky = false)
    {
        bool hasDroppedDigit = false;
        std::uint32_t droppedDigit = 0;
        while (scale > maxScale || !value.FitsCoefficient()) {
            // There are no decimals left to drop and the whole number still exceeds 96 bits.
            if (scale == 0)
                throw std::overflow_error(DecimalOverflowText);
            if (value.IsZero()) {
                // Everything left to drop is zero: what was dropped is below half a unit.
                scale = maxScale;
                hasDroppedDigit = false;
                break;
            }
            // The digit dropped before joins the sticky rest before it is replaced. Bringing
            // 0.1251 to two decimals drops 1, then 5 with sticky set, so 12 rounds up to 0.13;
            // without the 1 it would be a midpoint and stay 0.12.
            sticky = sticky || droppedDigit != 0;
            droppedDigit = value.DivideBy(10);
            hasDroppedDigit = true;
            --scale;
        }
        // Rounding happens once, after the last digit is dropped; rounding at every step could
        // push a value just below a midpoint up twice.
        if (hasDroppedDigit && RoundsUp(rounding, droppedDigit, sticky, value.IsOdd())) {
            value.AddSmall(1);
            if (!value.FitsCoefficient()) {
                // Only 2^96 comes out of the increment; one decimal less holds it.
                if (scale == 0)
                    throw std::overflow_error(DecimalOverflowText);
                // 2^96 ends in 6, so this digit is 6 and the shortened number goes up by one, to
                // 7922816251426433759354395034.
                const std::uint32_t digit = value.DivideBy(10);
                if (RoundsUp(rounding, digit, false, value.IsOdd()))
                    value.AddSmall(1);
                --scale;
            }
        }
        return Decimal(value.Low(), scale, negative);
    }

    // Requires scale to be at least the value's own; a smaller one would leave the coefficient as
    // it is, at the wrong scale.
    static WideInteger Aligned(const Decimal &value, int scale)
    {
        WideInteger aligned(value.m_coefficient);
        aligned.MultiplyByPowerOfTen(scale - value.m_scale);
        return aligned;
    }

    // Both coefficients are brought to the larger scale: 1.5 + 0.25 becomes 150 + 25, that is
    // 1.75. With unlike signs the smaller magnitude is subtracted from the larger, whose sign the
    // result takes: 1 + -2.5 is 25 - 10 with the right sign, -1.5.
    static Decimal Add(const Decimal &left, const Decimal &right)
    {
        const int scale = std::max(left.m_scale, right.m_scale);
        WideInteger a = Aligned(left, scale);
        WideInteger b = Aligned(right, scale);
        if (left.m_negative == right.m_negative) {
            a.Add(b);
            return Reduced(a, scale, left.m_negative, MaxScale, Rounding::ToEven);
        }
        if (a >= b) {
            a.Subtract(b);
            return Reduced(a, scale, left.m_negative, MaxScale, Rounding::ToEven);
        }
        b.Subtract(a);
        return Reduced(b, scale, right.m_negative, MaxScale, Rounding::ToEven);
    }

    static Decimal Multiply(const Decimal &left, const Decimal &right)
    {
        // The scales add up, to 56 at the highest, and Reduced brings them back to 28. Zeros are
        // kept: 1.5 * 2.0 is 300 with scale 2, 3.00.
        return Reduced(WideInteger::Product(left.m_coefficient, right.m_coefficient), left.m_scale + right.m_scale,
                       left.m_negative != right.m_negative, MaxScale, Rounding::ToEven);
    }

    // Long division one decimal at a time: the quotient keeps the natural scale
    // (dividend's minus divisor's, at least 0) when it is exact there; otherwise it
    // takes as many decimals as fit (at most 28), rounds half to even and drops
    // trailing zeros.
    static Decimal Divide(const Decimal &left, const Decimal &right)
    {
        if (right.m_coefficient == 0)
            throw std::domain_error("Attempted to divide by zero.");
        const UInt128 divisor = right.m_coefficient;
        UInt128 quotient = left.m_coefficient / divisor;
        UInt128 remainder = left.m_coefficient % divisor;
        int scale = left.m_scale - right.m_scale;
        // A divisor with more decimals than the dividend gives a negative scale, which is made up
        // with further quotient digits. For 1 / 0.25 the scale starts at -2 with quotient 0 and
        // remainder 1; two digits, 0 and 4, bring it to 4 with scale 0. A quotient that no longer
        // fits here is a true overflow.
        for (; scale < 0; ++scale) {
            if (!NextDigit(quotient, remainder, divisor))
                throw std::overflow_error(DecimalOverflowText);
        }
        // Taken before decimals are added, so an exact result keeps its natural scale: 1.00 / 2
        // stays 0.50.
        const bool exact = remainder == 0;
        // Ends when the division comes out even, at 28 decimals, or when another digit would not
        // fit. The last two leave a remainder for the rounding below.
        while (remainder != 0 && scale < MaxScale && NextDigit(quotient, remainder, divisor))
            ++scale;
        const bool negative = left.m_negative != right.m_negative;
        if (remainder != 0) {
            // Comparing twice the remainder with the divisor tells below, at or above half without
            // a further digit: 2 / 3 ends with remainder 2, and 4 > 3 turns the last 6 into 7.
            const UInt128 twice = remainder * 2;
            if (twice > divisor || (twice == divisor && (quotient & 1) != 0)) {
                ++quotient;
                // The quotient was the largest coefficient and is now 2^96, so Reduced gives up
                // one decimal, or throws when there is none.
                if (quotient > MaxCoefficient)
                    return Reduced(WideInteger(quotient), scale, negative, MaxScale, Rounding::ToEven);
            }
        }
        if (!exact)
            StripTrailingZeros(quotient, scale);
        return Decimal(quotient, scale, negative);
    }

    static std::strong_ordering Compare(const Decimal &left, const Decimal &right)
    {
        // Unlike signs decide at once. This holds because the constructor clears the sign of zero;
        // a negative zero would otherwise count as less than zero.
        if (left.m_negative != right.m_negative)
            return left.m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
        const int scale = std::max(left.m_scale, right.m_scale);
        const std::strong_ordering magnitude = Aligned(left, scale) <=> Aligned(right, scale);
        // Between negative numbers the larger magnitude is the smaller value, so the order is
        // reversed.
        return left.m_negative ? 0 <=> magnitude : magnitude;
    }

    /// The coefficient with the fraction dropped.
    static UInt128 WholePart(const Decimal &value)
    {
        UInt128 whole = value.m_coefficient;
        for (int i = 0; i < value.m_scale; ++i)
            whole /= 10;
        return whole;
    }

    /// The value truncated toward zero, within -max - 1 .. max.
    static qint64 WholeNumber(const Decimal &value, qint64 max, const char *overflowText)
    {
        const UInt128 whole = WholePart(value);
        // Leaves early because -0.5 has whole part 0 with the sign set, and whole - 1 below would
        // wrap around in the unsigned type.
        if (whole == 0)
            return 0;
        // The negative side reaches one further: for an int, 2147483648 passes with a minus sign
        // and throws without.
        if (whole > UInt128(max) + (value.m_negative ? 1 : 0))
            throw std::overflow_error(overflowText);
        // Negating whole - 1 first keeps the most negative number in range.
        return value.m_negative ? -static_cast<qint64>(whole - 1) - 1 : static_cast<qint64>(whole);
    }

private:
    // Appends the next digit of the long division to quotient. The remainder stays below the
    // 96-bit divisor, so ten times it fits 128 bits and the digit is 0 to 9.
    static bool NextDigit(UInt128 &quotient, UInt128 &remainder, UInt128 divisor)
    {
        const UInt128 shifted = remainder * 10;
        const UInt128 digit = shifted / divisor;
        // Tests quotient * 10 + digit against the limit before calculating it. On false both
        // references are unchanged, so the caller can still round by the remainder.
        if (quotient > (MaxCoefficient - digit) / 10)
            return false;
        quotient = quotient * 10 + digit;
        remainder = shifted % divisor;
        return true;
    }
};

// The value is widened before it is negated, since -(-2147483648) does not fit an int.
Decimal::Decimal(int value)
    : m_coefficient(static_cast<Coefficient>(value < 0 ? -static_cast<qint64>(value) : value))
    , m_negative(value < 0)
{
}

Decimal::Decimal(Coefficient coefficient, int scale, bool negative)
    : m_coefficient(coefficient)
    , m_scale(scale)
    , m_negative(negative && coefficient != 0)
{
}

// Takes an optional sign, digits and one point, with white space around them. ".5" and "5." are
// read; "." alone, a second point, a comma or an exponent gives nullopt. Trailing zeros count:
// "1.50" gets scale 2.
std::optional<Decimal> Decimal::Parse(QStringView text)
{
    text = text.trimmed();
    qsizetype position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == u'+' || text[position] == u'-')) {
        negative = text[position] == u'-';
        ++position;
    }
    WideInteger value;
    int scale = 0;
    int significantDigits = 0;
    bool sticky = false;
    bool anyDigit = false;
    bool afterPoint = false;
    for (; position < text.size(); ++position) {
        const char16_t character = text[position].unicode();
        if (character == u'.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (character < u'0' || character > u'9')
            return std::nullopt;
        anyDigit = true;
        const std::uint32_t digit = character - u'0';
        if (significantDigits < MaxParsedDigits) {
            value.MultiplyBy(10);
            value.AddSmall(digit);
            // Leading zeros do not use up the digit limit, but those after the point still raise
            // the scale.
            if (significantDigits > 0 || digit != 0)
                ++significantDigits;
            if (afterPoint)
                ++scale;
        } else if (afterPoint) {
            // Further fraction digits are not stored; a non-zero one is remembered so that a
            // seeming midpoint rounds up.
            sticky = sticky || digit != 0;
        } else {
            // A whole part this long is far beyond the 29 digits of the largest coefficient.
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    try {
        return DecimalArithmetic::Reduced(value, scale, negative, MaxScale, Rounding::ToEven, sticky);
    } catch (const std::overflow_error &) {
        return std::nullopt;
    }
}

// Going through fifteen digits hides the binary error of a double: 0.1 is written as
// 1.00000000000000e-01 and becomes 0.1, not the longer value the double really holds.
Decimal Decimal::FromDouble(double value)
{
    if (!std::isfinite(value))
        throw std::overflow_error(DecimalOverflowText);
    if (value == 0)
        return Decimal();
    // Fifteen significant digits, as "d.dddddddddddddde±x".
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                       std::chars_format::scientific, 14);
    const char *cursor = buffer.data();
    WideInteger digits;
    for (; *cursor != 'e'; ++cursor) {
        if (*cursor != '.') {
            digits.MultiplyBy(10);
            digits.AddSmall(static_cast<std::uint32_t>(*cursor - '0'));
        }
    }
    int exponent = 0;
    // from_chars does not accept a plus sign, so it is skipped; a minus sign is left for it to
    // read.
    std::from_chars(*(cursor + 1) == '+' ? cursor + 2 : cursor + 1, written.ptr, exponent);
    // 10^29 is already above the largest coefficient. An exponent of 28 may still fit, and Reduced
    // decides that.
    if (exponent > MaxScale)
        throw std::overflow_error(DecimalOverflowText);
    // The digits were read without their point, which had 14 digits after it. For 123.45 the
    // exponent is 2, so the scale is 12, and stripping the zeros leaves 2.
    int scale = 14 - exponent;
    if (scale < 0) {
        digits.MultiplyByPowerOfTen(-scale);
        scale = 0;
    }
    Decimal result = DecimalArithmetic::Reduced(digits, scale, value < 0, MaxScale, Rounding::ToEven);
    StripTrailingZeros(result.m_coefficient, result.m_scale);
    return result;
}

QString Decimal::ToString() const
{
    std::array<char16_t, 64> reversed{};
    int length = 0;
    Coefficient rest = m_coefficient;
    do {
        reversed[length++] = static_cast<char16_t>(u'0' + static_cast<int>(rest % 10));
        rest /= 10;
    } while (rest != 0);
    // Pads so that at least one digit stands before the point: 5 with scale 3 becomes 0005 and is
    // written as 0.005.
    while (length <= m_scale)
        reversed[length++] = u'0';

    QString text;
    text.reserve(length + 2);
    if (m_negative)
        text.append(u'-');
    for (int i = length - 1; i >= 0; --i) {
        text.append(QChar(reversed[i]));
        if (i == m_scale && i > 0)
            text.append(u'.');
    }
    return text;
}

QString Decimal::ToString(const QLocale &locale) const
{
    QString text = ToString();
    text.replace(u'.', locale.decimalPoint());
    // The minus sign is the first character, so it is replaced by position. Digits are not
    // grouped.
    if (m_negative)
        text.replace(0, 1, locale.negativeSign());
    return text;
}

qint64 Decimal::ToInt64() const
{
    return DecimalArithmetic::WholeNumber(*this, std::numeric_limits<qint64>::max(),
                                          "Value was either too large or too small for an Int64.");
}

int Decimal::ToInt32() const
{
    return static_cast<int>(DecimalArithmetic::WholeNumber(*this, std::numeric_limits<int>::max(),
                                                           "Value was either too large or too small for an Int32."));
}

double Decimal::ToDouble() const
{
    // The text is exact, so reading it back gives the nearest double.
    return ToString().toDouble();
}

// Drops decimals but adds none: 1.5 rounded to two places stays 1.5. Rounding 2.345 to two places
// gives 2.34 to even and 2.35 away from zero.
Decimal Decimal::Round(int decimals, MidpointRounding mode) const
{
    if (decimals < 0 || decimals > MaxScale)
        throw std::out_of_range("Decimal places must be between 0 and 28.");
    if (m_scale <= decimals)
        return *this;
    return DecimalArithmetic::Reduced(WideInteger(m_coefficient), m_scale, m_negative, decimals,
                                      mode == MidpointRounding::ToEven ? Rounding::ToEven : Rounding::AwayFromZero);
}

Decimal Decimal::Truncate() const
{
    // -0.5 becomes plain 0, as the constructor clears the sign of zero.
    return Decimal(DecimalArithmetic::WholePart(*this), 0, m_negative);
}

Decimal Decimal::operator-() const
{
    return Decimal(m_coefficient, m_scale, !m_negative);
}

Decimal operator+(const Decimal &left, const Decimal &right)
{
    return DecimalArithmetic::Add(left, right);
}

Decimal operator-(const Decimal &left, const Decimal &right)
{
    return DecimalArithmetic::Add(left, -right);
}

Decimal operator*(const Decimal &left, const Decimal &right)
{
    return DecimalArithmetic::Multiply(left, right);
}

Decimal operator/(const Decimal &left, const Decimal &right)
{
    return DecimalArithmetic::Divide(left, right);
}

// 1.5 equals 1.50 although their texts differ, so text must not stand in for the value where
// equality matters.
bool operator==(const Decimal &left, const Decimal &right)
{
    return DecimalArithmetic::Compare(left, right) == 0;
}

std::strong_ordering operator<=>(const Decimal &left, const Decimal &right)
{
    return DecimalArithmetic::Compare(left, right);
}

} // namespace Orzola
