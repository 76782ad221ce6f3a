#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace Orzola::Testing {

// What is wrong with an HTML fragment that mail programs must read the same way: a tag not
// closed in order (void elements need no end tag), a stray "<" or ">", an "&" that starts no
// entity, an unquoted or broken attribute. Empty when nothing is.
inline QString HtmlFault(const QString &html)
{
    static const QStringList voidElements{QStringLiteral("br"), QStringLiteral("img"), QStringLiteral("hr")};
    static const QRegularExpression tag(
        QStringLiteral(R"(^(/?)([a-zA-Z][a-zA-Z0-9]*)(\s+[a-zA-Z-]+=("[^"<>]*"|'[^'<>]*'))*\s*$)"));
    static const QRegularExpression entity(QStringLiteral(R"(^&(#[0-9]+|#x[0-9a-fA-F]+|[a-zA-Z]+);)"));
    QStringList open;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('>'))
            return QStringLiteral("stray '>' at %1").arg(i);
        if (c == QLatin1Char('&')) {
            if (!entity.match(html.mid(i, 12)).hasMatch())
                return QStringLiteral("bare '&' at %1").arg(i);
            continue;
        }
        if (c != QLatin1Char('<'))
            continue;
        QChar quote;
        qsizetype end = i + 1;
        for (; end < html.size(); ++end) {
            const QChar d = html.at(end);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('"') || d == QLatin1Char('\'')) {
                quote = d;
            } else if (d == QLatin1Char('>')) {
                break;
            }
        }
        if (end == html.size())
            return QStringLiteral("unclosed tag at %1").arg(i);
        const QString inner = html.mid(i + 1, end - i - 1);
        const auto match = tag.match(inner);
        if (!match.hasMatch())
            return QStringLiteral("malformed tag <%1>").arg(inner);
        for (const QString &value : inner.split(QRegularExpression(QStringLiteral("[\"']")))) {
            for (qsizetype a = value.indexOf(QLatin1Char('&')); a >= 0; a = value.indexOf(QLatin1Char('&'), a + 1)) {
                if (!entity.match(value.mid(a, 12)).hasMatch())
                    return QStringLiteral("bare '&' in <%1>").arg(inner);
            }
        }
        const QString name = match.captured(2).toLower();
        if (match.captured(1).isEmpty()) {
            if (!voidElements.contains(name))
                open.append(name);
        } else if (open.isEmpty() || open.takeLast() != name) {
            return QStringLiteral("</%1> closes nothing open").arg(name);
        }
        i = end;
    }
    return open.isEmpty() ? QString() : QStringLiteral("<%1> not closed").arg(open.join(QStringLiteral("> <")));
}

// The text a reader sees in an HTML fragment.
inline QString HtmlVisibleText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace Orzola::Testing
