#include "Platform/Redaction.h"

#include <QRegularExpression>

namespace Orzola::Platform {

QString Redaction::Redact(const QString &text)
{
    static const QRegularExpression urlQuery(
        QStringLiteral(R"(([a-z][a-z0-9+.-]*://[^\s?#"'<>]*)[?#][^\s"'<>]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression secretAssignment(
        QStringLiteral(R"(\b((?:access_|refresh_|id_|auth_)?token|password|passwd|pwd|secret|client_secret|api_key|key|code)(\s*[=:]\s*)[^\s&;,"']+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(QStringLiteral(R"((://)[^\s/@]+@)"));
    QString redacted = text;
    redacted.replace(userInfo, QStringLiteral("\\1***@"));
    redacted.replace(urlQuery, QStringLiteral("\\1"));
    redacted.replace(secretAssignment, QStringLiteral("\\1\\2***"));
    return redacted;
}

} // namespace Orzola::Platform
