#pragma once

#include "Views/Converters/IExpression.h"

#include <QString>

#include <memory>

namespace Orzola::Views::Converters {

/// Reads one arithmetic expression: numbers, the variables x a y b z c t d and {index},
/// unary + and -, + - * / and parentheses. Use one parser per text.
class Parser
{
public:
    /// Deeper nesting (of parentheses, signs or chained operators) is refused, so that
    /// neither parsing nor evaluation can run out of stack.
    static constexpr int MaxDepth = 200;

    /// std::invalid_argument naming the text, the failure and its position, with the
    /// failure nested inside it.
    std::unique_ptr<IExpression> Parse(const QString &text);

private:
    struct Parsed
    {
        std::unique_ptr<IExpression> expression;
        int depth = 1;
    };

    Parsed ParseExpression();
    Parsed ParseTerm();
    Parsed ParseFactor();
    Parsed ParseNumber();
    Parsed ParseParameterIndex();
    Parsed CreateVariable(int index);
    Parsed Combined(QChar operation, Parsed left, Parsed right) const;
    /// The depth of a node over a child of `depth`; fails beyond MaxDepth.
    static int Deeper(int depth);
    void SkipWhiteSpace();
    void Require(QChar expected);
    void RequireEndOfText() const;

    QString text;
    qsizetype pos = 0;
    int nesting = 0;
};

} // namespace Orzola::Views::Converters
