/*
 * Turns the text of an arithmetic expression into a tree of IExpression nodes by recursive
 * descent. Parse resets the shared text, position and nesting count, then ParseExpression handles
 * + and -, calling ParseTerm for * and /, which calls ParseFactor for signs, parentheses,
 * variables and numbers; these levels give the operators their precedence. A factor also consumes
 * the white space after it, so the operator loops find the next operator directly at pos. Each
 * result carries the depth of its tree beside the node, and a failure at any level is thrown up to
 * Parse, which wraps it.
 */
#include "Views/Converters/Parser.h"

#include "Views/Converters/BinaryOperation.h"
#include "Views/Converters/Constant.h"
#include "Views/Converters/Negate.h"
#include "Views/Converters/Variable.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Orzola::Views::Converters {

namespace {

[[noreturn]] void Fail(const QString &message)
{
    throw std::invalid_argument(message.toStdString());
}

const char *const NestedTooDeeply = "Expression is nested too deeply";

} // namespace

std::unique_ptr<IExpression> Parser::Parse(const QString &text)
{
    this->text = text;
    pos = 0;
    nesting = 0;
    try {
        Parsed parsed = ParseExpression();
        RequireEndOfText();
        return std::move(parsed.expression);
    } catch (const std::exception &failure) {
        // pos is left where parsing stopped, and that value becomes the reported position.
        std::throw_with_nested(
            std::invalid_argument(QStringLiteral("MathConverter: error parsing expression '%1'. %2 at position %3")
                                      .arg(text, QString::fromStdString(failure.what()), QString::number(pos))
                                      .toStdString()));
    }
}

Parser::Parsed Parser::ParseExpression()
{
    Parsed left = ParseTerm();
    while (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        const QChar operation = text[pos++];
        // Folding into left makes the operators left-associative: 1-2-3 becomes (1-2)-3, its depth
        // growing from 1 to 2 to 3.
        left = Combined(operation, std::move(left), ParseTerm());
    }
    return left;
}

Parser::Parsed Parser::ParseTerm()
{
    Parsed left = ParseFactor();
    while (pos < text.size() && (text[pos] == u'*' || text[pos] == u'/')) {
        const QChar operation = text[pos++];
        left = Combined(operation, std::move(left), ParseFactor());
    }
    return left;
}

Parser::Parsed Parser::ParseFactor()
{
    SkipWhiteSpace();
    if (pos >= text.size())
        Fail(QStringLiteral("Unexpected end of text"));
    const QChar character = text[pos];
    if (character == u'+' || character == u'-' || character == u'(') {
        // Limits the recursion on the way down, before any node exists. A throw leaves nesting
        // raised, so Parse has to set it back to 0.
        if (nesting >= MaxDepth)
            Fail(QString::fromLatin1(NestedTooDeeply));
        ++nesting;
        ++pos;
        Parsed parsed;
        if (character == u'+') {
            parsed = ParseFactor();
        } else if (character == u'-') {
            // A sign takes just the next factor, so -x*2 is read as (-x)*2. Unary plus adds no
            // node, yet it counts towards nesting because it recurses too.
            parsed = ParseFactor();
            parsed = {std::make_unique<Negate>(std::move(parsed.expression)), Deeper(parsed.depth)};
        } else {
            parsed = ParseExpression();
            SkipWhiteSpace();
            Require(u')');
            SkipWhiteSpace();
        }
        --nesting;
        return parsed;
    }
    switch (character.unicode()) {
    case u'x':
    case u'a':
        return CreateVariable(0);
    case u'y':
    case u'b':
        return CreateVariable(1);
    case u'z':
    case u'c':
        return CreateVariable(2);
    case u't':
    case u'd':
        return CreateVariable(3);
    case u'{':
        return ParseParameterIndex();
    default:
        return ParseNumber();
    }
}

Parser::Parsed Parser::ParseNumber()
{
    // Digits with an optional point: "12", "12.5", "12." or ".5", as long as possible.
    const auto digitsFrom = [this](qsizetype from) {
        while (from < text.size() && text[from].isDigit())
            ++from;
        return from;
    };
    const qsizetype start = pos;
    qsizetype end = digitsFrom(start);
    if (end < text.size() && text[end] == u'.') {
        const qsizetype afterPoint = digitsFrom(end + 1);
        // The point is taken only with a digit on at least one side. For a lone "." afterPoint is
        // end + 1 and end stays at start, which fails below.
        if (end > start || afterPoint > end + 1)
            end = afterPoint;
    }
    if (end == start)
        Fail(QStringLiteral("Unexpeted character '%1'").arg(text[pos]));
    pos = end;
    SkipWhiteSpace();
    return {std::make_unique<Constant>(QStringView(text).mid(start, end - start))};
}

Parser::Parsed Parser::ParseParameterIndex()
{
    ++pos;
    const qsizetype close = text.indexOf(u'}', pos);
    if (close < 0) {
        // Steps back so that the reported position is the brace itself.
        --pos;
        Fail(QStringLiteral("Unmatched '{'"));
    }
    if (close == pos)
        Fail(QStringLiteral("Missing parameter index after '{'"));
    // Braces holding only spaces get this far; the trimmed text is then empty and Variable refuses
    // it.
    Parsed parsed{std::make_unique<Variable>(QStringView(text).mid(pos, close - pos).trimmed())};
    pos = close + 1;
    SkipWhiteSpace();
    return parsed;
}

Parser::Parsed Parser::CreateVariable(int index)
{
    ++pos;
    SkipWhiteSpace();
    return {std::make_unique<Variable>(index)};
}

Parser::Parsed Parser::Combined(QChar operation, Parsed left, Parsed right) const
{
    // A chain of operators deepens the tree without deepening the parser's recursion, so nesting
    // cannot catch it. A sum of 200 numbers reaches depth 200; one more operand fails.
    const int depth = Deeper(std::max(left.depth, right.depth));
    return {std::make_unique<BinaryOperation>(operation, std::move(left.expression), std::move(right.expression)),
            depth};
}

int Parser::Deeper(int depth)
{
    if (depth >= MaxDepth)
        Fail(QString::fromLatin1(NestedTooDeeply));
    return depth + 1;
}

void Parser::SkipWhiteSpace()
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
}

void Parser::Require(QChar expected)
{
    if (pos >= text.size() || text[pos] != expected)
        Fail(QStringLiteral("Expected '%1'").arg(expected));
    ++pos;
}

void Parser::RequireEndOfText() const
{
    if (pos < text.size())
        Fail(QStringLiteral("Unexpected character '%1'").arg(text[pos]));
}

} // namespace Orzola::Views::Converters
