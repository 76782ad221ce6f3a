/*
 * Pins down how Decimal parses, calculates, compares, rounds and converts, with values given as
 * text and mostly judged by the text they produce. A data function lists the rows and the test
 * function of the same name runs once for each. Operands go through Parsed and Apply, so
 * arithmetic rests on Decimal::Parse being right; a fault there shows up in many tests at once.
 * Comparing ToString instead of values is deliberate: 1.5 and 1.50 are equal as numbers, but the
 * number of decimals is part of what must be kept.
 */
#include "Models/Decimal.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using Orzola::Decimal;

namespace {

// The largest value, 2 to the power of 96 less 1. It has 29 digits, yet not every number of 29
// digits fits: one starting with 8 or 9 is too large.
const QString MaxValue = QStringLiteral("79228162514264337593543950335");

// For operands that must be valid. A text that does not parse ends the whole run with qFatal and
// does not throw, so a mistyped operand cannot pass for the exception that a test expects.
Decimal Parsed(const QString &text)
{
    const std::optional<Decimal> value = Decimal::Parse(text);
    if (!value)
        qFatal("test value %s does not parse", qPrintable(text));
    return *value;
}

// Picks the operator named in a data row. Division is what remains after the other three, so a
// mistyped operation would divide.
Decimal Apply(const QString &operation, const Decimal &left, const Decimal &right)
{
    if (operation == u"+")
        return left + right;
    if (operation == u"-")
        return left - right;
    if (operation == u"*")
        return left * right;
    return left / right;
}

} // namespace

// The tests share no state, so they can run in any order or singly.
class DecimalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Accepted texts with the form they take afterwards. Signs, blanks and surplus leading zeros
    // go, written decimals stay, and a whole digit is put in front of a bare point.
    void parseKeepsWrittenDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");

        QTest::newRow("trailing zeros") << "1.50"
                                        << "1.50";
        QTest::newRow("negative") << "-0.5"
                                  << "-0.5";
        QTest::newRow("plus sign") << "+3"
                                   << "3";
        QTest::newRow("blanks around") << " 2.25\t"
                                       << "2.25";
        QTest::newRow("no whole digits") << ".5"
                                         << "0.5";
        QTest::newRow("no decimals after point") << "5."
                                                 << "5";
        // Zero loses its sign but keeps its two decimals.
        QTest::newRow("negative zero") << "-0.00"
                                       << "0.00";
        QTest::newRow("leading zeros") << "007.10"
                                       << "7.10";
        QTest::newRow("largest") << MaxValue << MaxValue;
        // The same 29 digits as MaxValue with the point after the first: full precision and the
        // highest number of decimals at once.
        QTest::newRow("largest with 28 decimals") << "7.9228162514264337593543950335"
                                                  << "7.9228162514264337593543950335";
        // At most 28 decimals are held. The 29th digit is 9, so the 28th goes up from 8 to 9.
        QTest::newRow("29 decimals round") << "0.12345678901234567890123456789"
                                           << "0.1234567890123456789012345679";
        // The dropped 5 is exactly half a unit of the last place. The tie goes to the even
        // neighbour, and the last kept digit, 0, is even already.
        QTest::newRow("half to even stays") << "1.00000000000000000000000000005"
                                            << "1.0000000000000000000000000000";
        // The same tie after an odd digit: the 1 rises to 2.
        QTest::newRow("half to even rises") << "1.00000000000000000000000000015"
                                            << "1.0000000000000000000000000002";
        // The digits after the 5 are not all zero, so this is more than half and rises although
        // the last kept digit is even. A parser that looked at the first dropped digit alone would
        // take it for a tie.
        QTest::newRow("digits beyond the last decide") << "1.000000000000000000000000000050000000000000000000001"
                                                       << "1.0000000000000000000000000001";
        // 28 decimals would be allowed, but 29 nines exceed MaxValue. One decimal has to go, the
        // rounding carries through all digits, and 27 decimals are left.
        QTest::newRow("too many digits for 96 bits") << "9.9999999999999999999999999999"
                                                     << "10.000000000000000000000000000";
        // Text that is too small becomes zero with 28 decimals; it is not rejected the way text
        // that is too large is.
        QTest::newRow("too small") << "0.0000000000000000000000000000001"
                                   << "0.0000000000000000000000000000";
    }

    void parseKeepsWrittenDecimals()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        const std::optional<Decimal> value = Decimal::Parse(text);
        QVERIFY(value.has_value());
        QCOMPARE(value->ToString(), formatted);
    }

    // Texts that must give no value at all. Parse is stricter than a locale's number format: no
    // separators, no exponent and no fraction.
    void parseRejectsOtherText_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  ";
        QTest::newRow("sign alone") << "-";
        QTest::newRow("point alone") << ".";
        QTest::newRow("exponent") << "1e5";
        // Neither comma is skipped or read as a point: "1,000" could mean one or a thousand,
        // depending on the country.
        QTest::newRow("group separator") << "1,000";
        QTest::newRow("decimal comma") << "1,5";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("trailing sign") << "5-";
        QTest::newRow("letters") << "abc";
        QTest::newRow("fraction") << "1/2";
        // A decimal digit to Unicode, and so to QChar::isDigit, but not one from 0 to 9.
        QTest::newRow("digits of another script") << QStringLiteral("\u0663");
        // MaxValue plus 1. Too large is reported by an empty result here, while arithmetic throws
        // for it.
        QTest::newRow("overflow") << "79228162514264337593543950336";
        QTest::newRow("far too large") << "1234567890123456789012345678901234567890123";
    }

    void parseRejectsOtherText()
    {
        QFETCH(QString, text);
        QVERIFY(!Decimal::Parse(text).has_value());
    }

    // Besides the value, the rows fix the number of decimals: a sum or difference takes the larger
    // number of the two, a product adds them, and an exact quotient takes the dividend's less the
    // divisor's where that suffices.
    void arithmeticIsExactAndKeepsScale_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("result");

        QTest::newRow("sum takes the larger scale") << "+"
                                                    << "1.5"
                                                    << "1.25"
                                                    << "2.75";
        QTest::newRow("sum keeps zeros") << "+"
                                         << "1.50"
                                         << "1.50"
                                         << "3.00";
        QTest::newRow("sum of signs") << "+"
                                      << "-1.5"
                                      << "0.5"
                                      << "-1.0";
        // A difference of nothing still shows the two decimals of its operands.
        QTest::newRow("difference to zero") << "-"
                                            << "1.50"
                                            << "1.50"
                                            << "0.00";
        QTest::newRow("difference below zero") << "-"
                                               << "1"
                                               << "1.25"
                                               << "-0.25";
        // The exact result ends in 334.5 and would need a 30th digit. Without room for a decimal
        // the tie goes to the even 334.
        QTest::newRow("difference rounds to fit") << "-" << MaxValue << "0.5"
                                                  << "79228162514264337593543950334";
        // The exact result ends in 335.4. That is below half, so it falls back to MaxValue and
        // does not overflow.
        QTest::newRow("sum rounds to fit") << "+" << MaxValue << "0.4" << MaxValue;
        QTest::newRow("product adds scales") << "*"
                                             << "1.50"
                                             << "2"
                                             << "3.00";
        QTest::newRow("product of halves") << "*"
                                           << "0.5"
                                           << "0.5"
                                           << "0.25";
        QTest::newRow("product of signs") << "*"
                                          << "-2.5"
                                          << "4"
                                          << "-10.0";
        // The exact product has 29 decimals and ends in 24679. The last 9 is dropped and lifts the
        // 7 before it to 8.
        QTest::newRow("product rounds beyond 96 bits") << "*"
                                                       << "1.2345678901234567890123456789"
                                                       << "1.1"
                                                       << "1.3580246791358024679135802468";
        // The exact product is 1 at the 32nd decimal. It vanishes, leaving a zero with the full 28
        // decimals and no error.
        QTest::newRow("product rounds beyond 28 decimals") << "*"
                                                           << "0.0000000000000001"
                                                           << "0.0000000000000001"
                                                           << "0.0000000000000000000000000000";
        // A third that was rounded earlier is not repaired: the product is exact and stays just
        // below 1.
        QTest::newRow("third times three") << "*"
                                           << "0.3333333333333333333333333333"
                                           << "3"
                                           << "0.9999999999999999999999999999";
        QTest::newRow("third") << "/"
                               << "1"
                               << "3"
                               << "0.3333333333333333333333333333";
        QTest::newRow("two thirds end in 7") << "/"
                                             << "2"
                                             << "3"
                                             << "0.6666666666666666666666666667";
        // The limit is the 96 bits and the 28 decimals, not 28 digits: 29 threes are less than
        // MaxValue, so all 28 decimals are used beside the whole 3.
        QTest::newRow("uses 29 digits when they fit") << "/"
                                                      << "10"
                                                      << "3"
                                                      << "3.3333333333333333333333333333";
        // Here the decimals are the limit. The zero after the point counts as one of the 28, so
        // only 27 digits of value remain.
        QTest::newRow("twelfth") << "/"
                                 << "1"
                                 << "12"
                                 << "0.0833333333333333333333333333";
        // 1 and 4 have no decimals, and none would be too few for the result. Decimals are added
        // as needed and surplus zeros do not stay.
        QTest::newRow("inexact drops trailing zeros") << "/"
                                                      << "1"
                                                      << "4"
                                                      << "0.25";
        // Two decimals less none leaves two, which hold the result exactly, so its closing zero is
        // kept: 0.50, not 0.5.
        QTest::newRow("exact keeps the natural scale") << "/"
                                                       << "1.00"
                                                       << "2"
                                                       << "0.50";
        QTest::newRow("exact with scale") << "/"
                                          << "3.00"
                                          << "2"
                                          << "1.50";
        QTest::newRow("equal scales cancel") << "/"
                                             << "4.0"
                                             << "2.0"
                                             << "2";
        // No decimals less one would be minus one; the result then has none, and 20 is written out
        // in full.
        QTest::newRow("divisor with more decimals") << "/"
                                                    << "10"
                                                    << "0.5"
                                                    << "20";
        QTest::newRow("eighth") << "/"
                                << "1"
                                << "8"
                                << "0.125";
        QTest::newRow("scaled servings") << "/"
                                         << "750"
                                         << "4"
                                         << "187.5";
        QTest::newRow("negative quotient") << "/"
                                           << "-7"
                                           << "2"
                                           << "-3.5";
        QTest::newRow("negative divisor") << "/"
                                          << "1"
                                          << "-3"
                                          << "-0.3333333333333333333333333333";
        QTest::newRow("zero dividend") << "/"
                                       << "0.00"
                                       << "7"
                                       << "0.00";
    }

    // The texts must match exactly, so a result of 2.750 instead of 2.75 would fail although the
    // values are equal.
    void arithmeticIsExactAndKeepsScale()
    {
        QFETCH(QString, operation);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, result);
        QCOMPARE(Apply(operation, Parsed(left), Parsed(right)).ToString(), result);
    }

    // Scaling a quantity multiplies by the wanted servings before dividing by the given ones.
    // Dividing first would round too early: a third times three gives
    // 0.9999999999999999999999999999, as the table above shows.
    void servingsAreScaledMultiplyingFirst()
    {
        QCOMPARE((Decimal(1) * 2 / 4).ToString(), QStringLiteral("0.5"));
        QCOMPARE((Decimal(1) * 1 / 3).ToString(), QStringLiteral("0.3333333333333333333333333333"));
        // 1.5 times 4 is 6.0, and 6.0 divided by 4 is 1.5 again, with the one decimal it started
        // with.
        QCOMPARE((Parsed(QStringLiteral("1.5")) * 4 / 4).ToString(), QStringLiteral("1.5"));
    }

    void outOfRangeResultsThrow_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");

        QTest::newRow("sum") << "+" << MaxValue << "1";
        // The counterpart of the row that subtracts 0.5. The exact result ends in 335.5, and the
        // tie goes to the even 336, which is MaxValue plus 1 and no longer fits.
        QTest::newRow("sum rounding up") << "+" << MaxValue << "0.5";
        QTest::newRow("difference") << "-" << QString(QStringLiteral("-") + MaxValue) << "1";
        QTest::newRow("product") << "*" << MaxValue << "2";
        // Each factor is far below the limit, but the product is 1 followed by 32 zeros.
        QTest::newRow("product of large values") << "*"
                                                 << "10000000000000000"
                                                 << "10000000000000000";
        // Dividing by a value below 1 enlarges, here tenfold, so a quotient has to be checked for
        // its range as well.
        QTest::newRow("quotient") << "/" << MaxValue << "0.1";
    }

    // Parsed does not throw for a bad text, so the expected exception has to come from the
    // operation.
    void outOfRangeResultsThrow()
    {
        QFETCH(QString, operation);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Apply(operation, Parsed(left), Parsed(right)));
    }

    // A divisor counts as zero whatever its decimals. The exception is a domain_error, which does
    // not share the base class runtime_error with overflow_error, so a handler for the one does
    // not catch the other.
    void divisionByZeroThrows()
    {
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Decimal(1) / Parsed(QStringLiteral("0.00")));
    }

    // Order is -1, 0 or 1 for a left value that is smaller, equal or larger.
    void comparesByValue_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("order");

        QTest::newRow("scale does not matter") << "1.5"
                                               << "1.50" << 0;
        QTest::newRow("zeros of any sign") << "-0.0"
                                           << "0" << 0;
        QTest::newRow("negative below positive") << "-1"
                                                 << "0.5" << -1;
        QTest::newRow("more decimals smaller") << "2.0"
                                               << "1.99" << 1;
        QTest::newRow("negatives reversed") << "-2"
                                            << "-1.5" << -1;
        // Both have the same 29 digits and differ only in the place of the point, so comparing
        // digits without the scale would call them equal.
        QTest::newRow("largest") << MaxValue << "7.9228162514264337593543950335" << 1;
    }

    void comparesByValue()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, order);
        const auto result = Parsed(left) <=> Parsed(right);
        // An ordering can only be compared with a literal 0, so it is turned into the number that
        // the row holds.
        QCOMPARE(result < 0 ? -1 : (result > 0 ? 1 : 0), order);
        // Equality is checked on its own so that it cannot drift from the ordering: 1.5 and 1.50
        // must be equal for both operators.
        QCOMPARE(Parsed(left) == Parsed(right), order == 0);
    }

    // Rounding can only take decimals away. A value with as many as asked for, or fewer, comes
    // back unchanged: 2 rounded to two decimals stays 2 and is not padded to 2.00.
    void roundsToDecimals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("awayFromZero");
        QTest::addColumn<QString>("result");

        QTest::newRow("half to even down") << "0.125" << 2 << false << "0.12";
        QTest::newRow("half to even up") << "0.135" << 2 << false << "0.14";
        // Rounded once, from all digits: 0.4995 lies nearer to 0.50 than to 0.49. The zero
        // produced by the carry is kept.
        QTest::newRow("more decimals become exactly two") << "0.4995" << 2 << false << "0.50";
        QTest::newRow("whole number unchanged") << "2" << 2 << false << "2";
        QTest::newRow("fewer decimals unchanged") << "187.5" << 2 << false << "187.5";
        QTest::newRow("carry into whole") << "9.996" << 2 << false << "10.00";
        QTest::newRow("rounds to zero") << "0.004" << 2 << false << "0.00";
        QTest::newRow("even whole stays") << "2.5" << 0 << false << "2";
        QTest::newRow("odd whole rises") << "3.5" << 0 << false << "4";
        QTest::newRow("negative half to even") << "-2.5" << 0 << false << "-2";
        // The dropped part is 0.0501, just above half of 0.1, so the even digit 2 does not hold it
        // back.
        QTest::newRow("above half") << "1.2501" << 1 << false << "1.3";
        QTest::newRow("away from zero") << "2.5" << 0 << true << "3";
        QTest::newRow("negative away from zero") << "-2.5" << 0 << true << "-3";
        QTest::newRow("away from zero with decimals") << "1.25" << 1 << true << "1.3";
        // The mode decides exact halves only. Rounding in two steps, first to 1.25 and then to
        // 1.3, would give a wrong result here.
        QTest::newRow("away from zero below half") << "1.249" << 1 << true << "1.2";
    }

    void roundsToDecimals()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(bool, awayFromZero);
        QFETCH(QString, result);
        // Both modes are named outright, so the rows do not depend on a default.
        const auto mode = awayFromZero ? Decimal::MidpointRounding::AwayFromZero : Decimal::MidpointRounding::ToEven;
        QCOMPARE(Parsed(value).Round(decimals, mode).ToString(), result);
    }

    // Cuts the decimals off without rounding, so a negative value moves up towards zero: -2.9
    // becomes -2, where rounding down would give -3.
    void truncatesTowardZero_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("truncated");
        QTest::addColumn<int>("asInt");

        QTest::newRow("positive") << "2.9"
                                  << "2" << 2;
        QTest::newRow("negative") << "-2.9"
                                  << "-2" << -2;
        QTest::newRow("below one") << "0.3"
                                   << "0" << 0;
        // What is left is zero, and it must not keep the minus sign of the value it came from.
        QTest::newRow("negative below one") << "-0.5"
                                            << "0" << 0;
        QTest::newRow("whole") << "5.00"
                               << "5" << 5;
        // The decimals are dropped before the range is checked, so a value slightly beyond the
        // largest int still converts.
        QTest::newRow("largest int") << "2147483647.9"
                                     << "2147483647" << std::numeric_limits<int>::max();
        QTest::newRow("smallest int") << "-2147483648.5"
                                      << "-2147483648" << std::numeric_limits<int>::min();
    }

    void truncatesTowardZero()
    {
        QFETCH(QString, value);
        QFETCH(QString, truncated);
        QFETCH(int, asInt);
        QCOMPARE(Parsed(value).Truncate().ToString(), truncated);
        QCOMPARE(Parsed(value).ToInt32(), asInt);
    }

    // The first whole number outside the range on either side must throw; wrapping around would
    // turn 2147483648 into a negative amount.
    void integerConversionsCheckTheirRange()
    {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Parsed(QStringLiteral("2147483648")).ToInt32());
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Parsed(QStringLiteral("-2147483649")).ToInt32());
        // The lower end of 64 bits, with decimals that are cut off before the check, as for int.
        QCOMPARE(Parsed(QStringLiteral("-9223372036854775808.9")).ToInt64(), std::numeric_limits<qint64>::min());
        QCOMPARE(Parsed(QStringLiteral("9223372036854775807")).ToInt64(), std::numeric_limits<qint64>::max());
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Parsed(QStringLiteral("9223372036854775808")).ToInt64());
        // The smallest int has no positive counterpart within int, so a constructor that simply
        // negated it would overflow.
        QCOMPARE(Decimal(std::numeric_limits<int>::min()).ToString(), QStringLiteral("-2147483648"));
    }

    void convertsToNearestDouble()
    {
        QCOMPARE(Parsed(QStringLiteral("1.25")).ToDouble(), 1.25);
        QCOMPARE(Parsed(QStringLiteral("0.1")).ToDouble(), 0.1);
        QCOMPARE(Parsed(QStringLiteral("-3.00")).ToDouble(), -3.0);
        // A double holds 53 significant bits, so MaxValue has no exact counterpart. The literal is
        // rounded by the compiler in the same way and gives the expected neighbour.
        QCOMPARE(Parsed(MaxValue).ToDouble(), 79228162514264337593543950335.0);
    }

    // A double is taken over with 15 significant digits, which is what it can hold of any decimal
    // number. Closing zeros after the point are dropped, so 2.0 becomes 2.
    void convertsFromDoubleWithFifteenDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("result");

        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("third") << 1.0 / 3.0 << "0.333333333333333";
        // The sum is really 0.30000000000000004. The stray 4 is the 17th significant digit, so
        // cutting to 15 leaves 0.3.
        QTest::newRow("binary noise dropped") << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << -187.5 << "-187.5";
        // The 15 digits count from the front, not from the point: 123456789012345678 is rounded to
        // 123456789012346 and filled up with three zeros.
        QTest::newRow("large") << 123456789012345678.0 << "123456789012346000";
        QTest::newRow("1e28") << 1e28 << "10000000000000000000000000000";
        QTest::newRow("tiny") << 1.5e-20 << "0.000000000000000000015";
        // Too small for 28 decimals, so it becomes zero. It is a plain 0, whereas Parse leaves a
        // zero with 28 decimals for such a value.
        QTest::newRow("below the smallest") << 1e-30 << "0";
    }

    void convertsFromDoubleWithFifteenDigits()
    {
        QFETCH(double, value);
        QFETCH(QString, result);
        QCOMPARE(Decimal::FromDouble(value).ToString(), result);
    }

    // 1e29 is just above MaxValue, which is about 7.9e28. Values that are not finite throw the
    // same exception, so callers have one case to handle for all of them.
    void fromDoubleRejectsWhatDoesNotFit()
    {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::FromDouble(1e29));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::FromDouble(-1e300));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::FromDouble(std::nan("")));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::FromDouble(std::numeric_limits<double>::infinity()));
    }

    // The locale supplies the decimal sign only. German would normally write 1.234,50; the group
    // separator is left out, and the closing zero is kept.
    void formatsForALocaleWithoutGrouping()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(Parsed(QStringLiteral("1234.50")).ToString(german), QStringLiteral("1234,50"));
        QCOMPARE(Parsed(QStringLiteral("-0.5")).ToString(german), QStringLiteral("-0,5"));
        QCOMPARE(Decimal(12).ToString(QLocale::c()), QStringLiteral("12"));
    }
};

// No display is needed, so the tests also run on a machine without one.
QTEST_GUILESS_MAIN(DecimalTest)
#include "DecimalTest.moc"
