/*
 * Checks the way from an expression text to a typed value: the parser builds a tree, Eval works it
 * out as a Decimal from a list of values, and Convert turns that into the named target type. The
 * parser and Eval report failures by throwing, whereas Convert answers with an invalid QVariant,
 * so failure tests often look at both. Numbers in text depend on the default locale, which the
 * tests share: init sets it to US English and cleanup puts the C locale back.
 */
#include "Views/Converters/MathConverter.h"
#include "Views/Converters/BinaryOperation.h"
#include "Views/Converters/Constant.h"
#include "Views/Converters/Parser.h"

#include <QLocale>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <limits>
#include <memory>
#include <stdexcept>

Q_IMPORT_QML_PLUGIN(Orzola_ViewsPlugin)

using namespace Orzola;
using namespace Orzola::Views::Converters;

namespace {

// What an exception said, and what the exception nested in it said. The second text stays empty
// when nothing is nested.
struct Failure
{
    QString message;
    QString inner;
};

// Runs the action and turns what it throws into texts that can be compared. An action that does
// not throw gives "no failure", so a test expecting an error fails with a readable difference.
template <typename Action>
Failure FailureOf(Action action)
{
    try {
        action();
    } catch (const std::exception &error) {
        Failure failure{QString::fromStdString(error.what()), {}};
        try {
            // Throws the nested exception if there is one, which the inner handler reads, and does
            // nothing otherwise.
            std::rethrow_if_nested(error);
        } catch (const std::exception &inner) {
            failure.inner = QString::fromStdString(inner.what());
        }
        return failure;
    }
    return {QStringLiteral("no failure"), {}};
}

// Goes around the converter, so the exact Decimal and any exception reach the test. The single
// value gets index 0, which is what x stands for.
Decimal Evaluated(const QString &expression, const QVariant &value)
{
    return Parser().Parse(expression)->Eval(QVariantList{value});
}

// The text has to be a valid decimal number, as the result is dereferenced without a check.
// Starting from text keeps trailing zeros, which a double would lose.
Decimal Parsed(const char *text)
{
    return *Decimal::Parse(QString::fromLatin1(text));
}

} // namespace

class MathConverterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the point as decimal sign and the comma as group sign, whatever the machine's
    // settings. A test that needs another locale sets it in its own body.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void evaluatesTheBoundValue_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<double>("expected");

        QTest::newRow("variable") << "x" << 5.0;
        QTest::newRow("indexed variable") << "{0} * 2" << 10.0;
        QTest::newRow("parentheses") << "(x + 1) * 2" << 12.0;
        QTest::newRow("negation") << "-x" << -5.0;
        QTest::newRow("double negation") << "--x" << 5.0;
        QTest::newRow("unary plus") << "+x" << 5.0;
        QTest::newRow("negated operand") << "2 * -x" << -10.0;
        // (5 - 1) - 1 = 3, whereas grouping from the right would give 5. In the next row (5 / 5) /
        // 2 = 0.5, against 2 from the right.
        QTest::newRow("left to right") << "x - 1 - 1" << 3.0;
        QTest::newRow("division left to right") << "x / 5 / 2" << 0.5;
        // 2 + (3 * 5) = 17; taken strictly from left to right it would be 25.
        QTest::newRow("precedence") << "2 + 3 * x" << 17.0;
        QTest::newRow("fraction") << "x / 4" << 1.25;
        QTest::newRow("negative fraction") << "-x / 4" << -1.25;
        QTest::newRow("no whole digits") << ".5 * x" << 2.5;
        QTest::newRow("no decimal digits") << "5. * x" << 25.0;
        QTest::newRow("trimmed index") << "{  0  }" << 5.0;
        // A sign is allowed in an index as long as the value is not negative, so both forms mean
        // index 0 and the sum is 5 + 5.
        QTest::newRow("signed index") << "{+0} + {-0}" << 10.0;
        // The letter a names the first value just as x does.
        QTest::newRow("other letters") << "a * 2" << 10.0;
        QTest::newRow("no blanks") << "(x+1)*(x-1)" << 24.0;
        QTest::newRow("tabs and line breaks") << "\tx\n*\r\n2 " << 10.0;
        // Blanks other than the ASCII ones are skipped too, here a no-break space and an em space.
        QTest::newRow("no-break space") << QStringLiteral("x\u00a0+\u20031") << 6.0;
        QTest::newRow("exact decimals") << "(0.1 + 0.2) * x" << 1.5;
        // 5 / 3 has no finite decimal form, so the product may be off in its last digit; as a
        // double it comes out as 5.
        QTest::newRow("thirds") << "x / 3 * 3" << 5.0;
        QTest::newRow("nested within the limit") << QString(150, u'(') + u'x' + QString(150, u')') << 5.0;
    }

    void evaluatesTheBoundValue()
    {
        QFETCH(QString, expression);
        QFETCH(double, expected);

        MathConverter converter;
        const QVariant result = converter.Convert(5, expression, QStringLiteral("double"));

        QCOMPARE(result.metaType(), QMetaType::fromType<double>());
        QCOMPARE(result.toDouble(), expected);
    }

    void returnsTheTargetType_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("targetType");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("int truncates") << "x / 4"
                                       << "int" << QVariant(1);
        // -1.25 becomes -1; rounding down would give -2.
        QTest::newRow("int truncates toward zero") << "-x / 4"
                                                   << "int" << QVariant(-1);
        // 5000000000000 does not fit into 32 bits. The expected value is written as a qint64
        // because the test compares types as well.
        QTest::newRow("int64") << "x * 1000000000000"
                               << "int64" << QVariant(qint64(5000000000000));
        // Truncation comes last. Cutting -1.25 to -1 before the multiplication would give
        // -1000000000000.
        QTest::newRow("int64 truncates") << "-x / 4 * 1000000000000"
                                         << "int64" << QVariant(qint64(-1250000000000));
        QTest::newRow("string") << "x / 4"
                                << "string" << QVariant(QStringLiteral("1.25"));
        QTest::newRow("string negative") << "-x / 4"
                                         << "string" << QVariant(QStringLiteral("-1.25"));
        // The product keeps the two decimal places of 1.50, so the text is 7.50 and not 7.5.
        QTest::newRow("string keeps the scale") << "x * 1.50"
                                                << "string" << QVariant(QStringLiteral("7.50"));
        QTest::newRow("string not grouped") << "x * 1000"
                                            << "string" << QVariant(QStringLiteral("5000"));
    }

    void returnsTheTargetType()
    {
        QFETCH(QString, expression);
        QFETCH(QString, targetType);
        QFETCH(QVariant, expected);

        MathConverter converter;
        const QVariant result = converter.Convert(5, expression, targetType);

        QCOMPARE(result.metaType(), expected.metaType());
        QCOMPARE(result, expected);
    }

    // Asking for "decimal" hands out the Decimal without rounding or a detour through text, so
    // 1.50 * 2 still has two decimal places.
    void returnsTheDecimalItself()
    {
        MathConverter converter;
        const QVariant result =
            converter.Convert(QVariant::fromValue(Parsed("1.50")), QStringLiteral("x * 2"), QStringLiteral("decimal"));

        QCOMPARE(result.metaType(), QMetaType::fromType<Decimal>());
        QCOMPARE(result.value<Decimal>().ToString(), QStringLiteral("3.00"));
    }

    void writesTextInTheCurrentLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        MathConverter converter;

        QCOMPARE(converter.Convert(5, QStringLiteral("-x / 4"), QStringLiteral("string")),
                 QVariant(QStringLiteral("-1,25")));
        // In German the point groups digits and the comma is the decimal sign, so the text is read
        // as 1234.5. Twice that is 2469.0, written with its one decimal place and without a group
        // sign.
        QCOMPARE(converter.Convert(QStringLiteral("1.234,5"), QStringLiteral("x * 2"), QStringLiteral("string")),
                 QVariant(QStringLiteral("2469,0")));
    }

    void convertsTheBoundValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        // The expression is x + 1, so the expected text is the value plus one. A missing value
        // counts as zero and gives 1.
        QTest::newRow("undefined is zero") << QVariant() << "1";
        QTest::newRow("null is zero") << QVariant::fromValue(nullptr) << "1";
        QTest::newRow("true") << QVariant(true) << "2";
        QTest::newRow("false") << QVariant(false) << "1";
        QTest::newRow("int") << QVariant(-7) << "-6";
        QTest::newRow("unsigned") << QVariant(4000000000u) << "4000000001";
        QTest::newRow("int64") << QVariant(std::numeric_limits<qint64>::min()) << "-9223372036854775807";
        // The sum is one more than a quint64 can hold, so the value must not pass through a 64-bit
        // type on its way.
        QTest::newRow("uint64") << QVariant(std::numeric_limits<quint64>::max()) << "18446744073709551616";
        // The double is taken by its short decimal form 0.1. Its exact binary value would bring a
        // long tail of digits into the sum.
        QTest::newRow("double exactly as written") << QVariant(0.1) << "1.1";
        QTest::newRow("text") << QVariant(QStringLiteral(" 2.5 ")) << "3.5";
        // Group signs are accepted when reading, although they are not written in results:
        // -1000.25 + 1 = -999.25.
        QTest::newRow("text with groups") << QVariant(QStringLiteral("-1,000.25")) << "-999.25";
        QTest::newRow("decimal") << QVariant::fromValue(Parsed("0.10")) << "1.10";
    }

    void convertsTheBoundValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);

        // Compared as text, so that the digits and the number of decimal places have to match
        // exactly.
        QCOMPARE(Evaluated(QStringLiteral("x + 1"), value).ToString(), expected);
    }

    void parseFailuresNameTheFailureAndItsPosition_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("position");

        QTest::newRow("empty") << ""
                               << "Unexpected end of text" << 0;
        // Positions count from 0. The two blanks are skipped first, so the end is found at 2.
        QTest::newRow("blanks only") << "  "
                                     << "Unexpected end of text" << 2;
        QTest::newRow("operand missing") << "x + "
                                         << "Unexpected end of text" << 4;
        QTest::newRow("two factors") << "2 x"
                                     << "Unexpected character 'x'" << 2;
        QTest::newRow("unclosed parenthesis") << "(x"
                                              << "Expected ')'" << 2;
        QTest::newRow("wrong closing") << "(x}"
                                       << "Expected ')'" << 2;
        QTest::newRow("extra parenthesis") << "x)"
                                           << "Unexpected character ')'" << 1;
        QTest::newRow("unmatched brace") << "{0"
                                         << "Unmatched '{'" << 0;
        // An unmatched brace is reported where it opens, here at 4, and not at the end of the
        // text. A bad index is reported at the character after its brace, as the rows below show.
        QTest::newRow("unmatched later brace") << "x + {0"
                                               << "Unmatched '{'" << 4;
        QTest::newRow("empty index") << "{}"
                                     << "Missing parameter index after '{'" << 1;
        QTest::newRow("blank index") << "{ }"
                                     << "'' is not a valid parameter index" << 1;
        QTest::newRow("letter index") << "{a}"
                                      << "'a' is not a valid parameter index" << 1;
        QTest::newRow("negative index") << "{-1}"
                                        << "'-1' is not a valid parameter index" << 1;
        // One more than the largest 32-bit int, 2147483647. That one is a valid index and fails
        // later, when the expression is evaluated.
        QTest::newRow("index beyond 32 bits") << "{2147483648}"
                                              << "'2147483648' is not a valid parameter index" << 1;
        QTest::newRow("fractional index") << "{ 1.0 }"
                                          << "'1.0' is not a valid parameter index" << 1;
        // After the complete operand x the parser expects an operator or the end, so the leftover
        // character itself is reported. Characters that cannot begin an operand get a different
        // message, seen from the "$" row on.
        QTest::newRow("remainder operator") << "x % 2"
                                            << "Unexpected character '%'" << 2;
        QTest::newRow("placeholder-like text") << "x %1"
                                               << "Unexpected character '%'" << 2;
        QTest::newRow("dollar") << "$"
                                << "Unexpeted character '$'" << 0;
        QTest::newRow("upper-case letter") << "X"
                                           << "Unexpeted character 'X'" << 0;
        QTest::newRow("dollar before a number") << "$3"
                                                << "Unexpeted character '$'" << 0;
        QTest::newRow("point alone") << "x * ."
                                     << "Unexpeted character '.'" << 4;
        // The number ends at "1.2", so the second point at index 3 is a leftover character.
        QTest::newRow("second point") << "1.2.3"
                                      << "Unexpected character '.'" << 3;
        // These digits are read as part of a number but do not convert. The position is where
        // reading has got to, past the two digits and the blank: 3.
        QTest::newRow("other script digits")
            << QStringLiteral("\u0663\u0664 + x") << QStringLiteral("'\u0663\u0664' is not a valid number") << 3;
        // One above the largest Decimal. The text has 29 digits and a blank, and the position is
        // again the one after the blank, 30.
        QTest::newRow("number beyond 96 bits") << "79228162514264337593543950336 "
                                               << "'79228162514264337593543950336' is not a valid number" << 30;
        // One character opens one level, so the limit is hit at index MaxDepth, long before the
        // end of the text. The same holds for the signs in the next row.
        QTest::newRow("deep parentheses")
            << QString(100000, u'(') + u'x' << "Expression is nested too deeply" << Parser::MaxDepth;
        QTest::newRow("deep signs") << QString(100000, u'-') + u'x' << "Expression is nested too deeply"
                                    << Parser::MaxDepth;
        // A chain without parentheses deepens the tree too, by one level for each "+x". The plus
        // signs stand at indexes 1, 3, 5 and so on, so number MaxDepth + 1 is at 2 * MaxDepth + 1.
        QTest::newRow("long chain") << QStringLiteral("x") + QStringLiteral("+x").repeated(100000)
                                    << "Expression is nested too deeply" << 2 * Parser::MaxDepth + 1;
    }

    void parseFailuresNameTheFailureAndItsPosition()
    {
        QFETCH(QString, expression);
        QFETCH(QString, failure);
        QFETCH(int, position);

        const Failure caught = FailureOf([&] { Parser().Parse(expression); });

        // The three texts are put in by one call of arg, which fills the places in a single pass.
        // With chained calls, the "%1" inside one of the expressions would be taken for a place to
        // fill.
        QCOMPARE(caught.message, QStringLiteral("MathConverter: error parsing expression '%1'. %2 at position %3")
                                     .arg(expression, failure, QString::number(position)));
        // The nested exception holds the bare failure, without the expression or the position.
        QCOMPARE(caught.inner, failure);
        QCOMPARE(MathConverter().Convert(5, expression, QStringLiteral("double")), QVariant());
    }

    void evaluationFailuresGiveNoValue_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("failure");

        // The letter y stands for index 1, but the list has one value. This cannot show before
        // evaluation, so the text parses.
        QTest::newRow("second variable") << "y" << QVariant(5)
                                         << "MathConverter: parameter index 1 is out of range. 1 parameter(s) supplied";
        QTest::newRow("large index") << "x + {2147483647}" << QVariant(5)
                                     << "MathConverter: parameter index 2147483647 is out of range. 1 parameter(s) "
                                        "supplied";
        QTest::newRow("division by zero") << "x / 0" << QVariant(5) << "Attempted to divide by zero.";
        QTest::newRow("division by zero value") << "1 / x" << QVariant(0) << "Attempted to divide by zero.";
        // The constant is the largest Decimal, valid by itself; it is the multiplication by 5 that
        // overflows.
        QTest::newRow("overflow") << "x * 79228162514264337593543950335" << QVariant(5)
                                  << "Value was either too large or too small for a Decimal.";
        QTest::newRow("huge double") << "x" << QVariant(1e300)
                                     << "Value was either too large or too small for a Decimal.";
        QTest::newRow("not a number") << "x" << QVariant(qQNaN())
                                      << "Value was either too large or too small for a Decimal.";
        QTest::newRow("text not a number")
            << "x" << QVariant(QStringLiteral("five")) << "Input string was not in a correct format.";
        QTest::newRow("empty text") << "x" << QVariant(QString()) << "Input string was not in a correct format.";
        QTest::newRow("no conversion") << "x" << QVariant(QPoint(1, 2))
                                       << "A value of type QPoint does not convert to a decimal number";
    }

    void evaluationFailuresGiveNoValue()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, value);
        QFETCH(QString, failure);

        // The exception is checked first, since Convert gives the same empty answer for all of
        // these failures and cannot show which one occurred.
        QCOMPARE(FailureOf([&] { Evaluated(expression, value); }).message, failure);
        QCOMPARE(MathConverter().Convert(value, expression, QStringLiteral("double")), QVariant());
    }

    void conversionFailuresGiveNoValue_data()
    {
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<QString>("targetType");

        QTest::newRow("missing parameter") << QVariant() << "double";
        QTest::newRow("null parameter") << QVariant::fromValue(nullptr) << "double";
        QTest::newRow("colour") << QVariant(QStringLiteral("x")) << "color";
        QTest::newRow("thickness") << QVariant(QStringLiteral("x")) << "thickness";
        QTest::newRow("no target type") << QVariant(QStringLiteral("x")) << "";
        // 5 * 1000000000 is above 2147483647. A result that does not fit gives no value at all,
        // neither wrapped nor cut to the limit. The next row does the same for 64 bits with 5 *
        // 10^19.
        QTest::newRow("int out of range") << QVariant(QStringLiteral("x * 1000000000")) << "int";
        QTest::newRow("int64 out of range") << QVariant(QStringLiteral("x * 10000000000000000000")) << "int64";
    }

    void conversionFailuresGiveNoValue()
    {
        QFETCH(QVariant, parameter);
        QFETCH(QString, targetType);

        QCOMPARE(MathConverter().Convert(5, parameter, targetType), QVariant());
    }

    void namesAnUnsupportedTargetType()
    {
        QCOMPARE(FailureOf([] { MathConverter::ToTargetType(Decimal(5), QStringLiteral("color")); }).message,
                 QStringLiteral("Unsupported target type color"));
    }

    void readsANumericParameterAsItsText()
    {
        // The number 2.5 is read as the expression "2.5", a constant, so the bound value 5 has no
        // influence.
        QCOMPARE(MathConverter().Convert(5, 2.5, QStringLiteral("double")), QVariant(2.5));
    }

    void refusesAnUnknownOperation()
    {
        // The parser already rejects '%' as a character, so the operation is built by hand to
        // reach the check in its constructor.
        const Failure caught = FailureOf(
            [] { BinaryOperation(u'%', std::make_unique<Constant>(u"1"), std::make_unique<Constant>(u"2")); });
        QCOMPARE(caught.message, QStringLiteral("Invalid operation %"));
    }

    void parsesEachTextOnce()
    {
        MathConverter converter;
        // Keeping this pointer holds the tree in memory, so a tree made later cannot have the same
        // address and comparing pointers is meaningful.
        const std::shared_ptr<const IExpression> first = converter.Parse(QStringLiteral("x * 2"));

        QCOMPARE(converter.Parse(QStringLiteral("x * 2")), first);
        QCOMPARE(converter.Convert(4, QStringLiteral("x * 2"), QStringLiteral("double")), QVariant(8.0));
        // Convert goes through the same store and leaves the entry in place.
        QCOMPARE(converter.Parse(QStringLiteral("x * 2")), first);
        // Texts are compared exactly.
        QVERIFY(converter.Parse(QStringLiteral("x *  2")) != first);
        // Another converter has its own store, so the same text gives it another tree.
        QVERIFY(MathConverter().Parse(QStringLiteral("x * 2")) != first);
    }

    void triesAFailedTextAgain()
    {
        MathConverter converter;
        // The second round meets whatever the first left behind. The text must fail with the same
        // message again and must not have left an entry that Convert could use.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(FailureOf([&] { converter.Parse(QStringLiteral("(x")); }).inner, QStringLiteral("Expected ')'"));
            QCOMPARE(converter.Convert(5, QStringLiteral("(x"), QStringLiteral("double")), QVariant());
        }
    }

    void answersInQml()
    {
        // Declared first so that it outlives the component and the object made from it.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQml
import Orzola.Views

QtObject {
    property real doubled: MathConverter.Convert(5, "(x + 1) * 2", "double") ?? -1
    property int truncated: MathConverter.Convert(-5, "x / 4", "int") ?? 0
    property string text: MathConverter.Convert(5, "x / 4", "string") ?? ""
    property real fallback: MathConverter.Convert(5, "x +", "double") ?? -1
    property bool unset: MathConverter.Convert(5, "x", "color") === undefined
}
)",
                          QUrl(QStringLiteral("qrc:/MathConverterView.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY(object);

        QCOMPARE(object->property("doubled").toDouble(), 12.0);
        QCOMPARE(object->property("truncated").toInt(), -1);
        QCOMPARE(object->property("text").toString(), QStringLiteral("1.25"));
        QCOMPARE(object->property("fallback").toDouble(), -1.0);
        QVERIFY(object->property("unset").toBool());
    }
};

QTEST_MAIN(MathConverterTest)
#include "MathConverterTest.moc"
