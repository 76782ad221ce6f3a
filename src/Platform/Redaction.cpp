/*
 * Passes one copy of the text through a fixed series of substitutions, each working on what the
 * one before left, so their order matters. Names and separators stay where values become ***,
 * which keeps a report readable. The patterns are static: built on the first call and shared by
 * later ones.
 */
#include "Platform/Redaction.h"

#include <QRegularExpression>

namespace Orzola::Platform {

QString Redaction::Redact(const QString &text)
{
    static const QRegularExpression urlQuery(QStringLiteral(R"(([a-z][a-z0-9+.-]*://[^\s?#"'<>]*)[?#][^\s"'<>]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression secretAssignment(
        QStringLiteral(
            R"(\b((?:access_|refresh_|id_|auth_)?token|password|passwd|pwd|secret|client_secret|api_key|key|code|code_verifier|state)(\s*[=:]\s*)[^\s&;,"']+)"),
        QRegularExpression::CaseInsensitiveOption);
    // The same assignments inside a percent-encoded form or query ("password%3Dx%26...").
    static const QRegularExpression encodedAssignment(
        QStringLiteral(
            R"((?<![A-Za-z_])((?:access_|refresh_|id_)?token|password|client_secret|code|code_verifier|state)(%3D)(?:(?!%26)[^\s&;,"'])+)"),
        QRegularExpression::CaseInsensitiveOption);
    // A JSON member, also one cut off before its closing quote.
    static const QRegularExpression secretMember(
        QStringLiteral(
            R"re("((?:access_|refresh_|id_)?token|password|client_secret|code|code_verifier|state)"(\s*:\s*)"(?:[^"\\]|\\.)*"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral(R"(\b(Bearer\s+)[^\s"',;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A JSON library quotes the bytes it read last.
    static const QRegularExpression lastRead(QStringLiteral(R"((last read: ')[^\n]*)"));
    // Local paths hold the user's name; they stay in the local log.
    static const QRegularExpression localPath(
        QStringLiteral(R"((?<![\w.:/%~-])(?:~|/(?:home|root|tmp|run|var|media|mnt))(?=/)[^\s"'<>,;:]*)"));
    static const QRegularExpression userInfo(QStringLiteral(R"((://)[^\s/@]+@)"));
    QString redacted = text;
    redacted.replace(lastRead, QStringLiteral("\\1***'"));
    redacted.replace(userInfo, QStringLiteral("\\1***@"));
    redacted.replace(urlQuery, QStringLiteral("\\1"));
    redacted.replace(secretMember, QStringLiteral("\"\\1\"\\2\"***\""));
    // Before the plain assignments: in "token: Bearer abc" they would take "Bearer" for the value
    // and leave "abc" standing.
    redacted.replace(bearer, QStringLiteral("\\1***"));
    // The value stops at an encoded &: "password%3Dx%26user%3Dy" becomes
    // "password%3D***%26user%3Dy".
    redacted.replace(encodedAssignment, QStringLiteral("\\1\\2***"));
    // Here a plain & ends the value: "code=12&x=3" becomes "code=***&x=3".
    redacted.replace(secretAssignment, QStringLiteral("\\1\\2***"));
    redacted.replace(localPath, QStringLiteral("<local path>"));
    return redacted;
}

} // namespace Orzola::Platform
