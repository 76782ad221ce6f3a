#include "Services/Activation/ActivationArguments.h"

#include "Settings/Constants.h"

#include <QRegularExpression>

namespace Orzola {

namespace {

// Removes every occurrence, as links carrying the path twice exist.
QString WithoutAll(QString text, QLatin1StringView part)
{
    return text.remove(part);
}

QString CheckedPath(const QString &path)
{
    return ActivationArguments::IsRecipeIdentifier(path) ? path : QString();
}

} // namespace

QString ActivationArguments::RecipePathFromLink(const QString &uri)
{
    QString text = uri;
    if (text.startsWith(Constants::ORZOLA_LINK_PROTOCOL))
        text = WithoutAll(text, Constants::ORZOLA_LINK_PROTOCOL);
    return RecipePathFromToast(text);
}

QString ActivationArguments::RecipePathFromToast(const QString &argument)
{
    if (argument.isEmpty() || !argument.startsWith(Constants::ORZOLA_LINK_RECIPE))
        return {};
    return CheckedPath(WithoutAll(argument, Constants::ORZOLA_LINK_RECIPE));
}

bool ActivationArguments::NamesRecipe(const QString &argument)
{
    QString text = argument;
    if (text.startsWith(Constants::ORZOLA_LINK_PROTOCOL))
        text = WithoutAll(text, Constants::ORZOLA_LINK_PROTOCOL);
    return text.startsWith(Constants::ORZOLA_LINK_RECIPE) && !WithoutAll(text, Constants::ORZOLA_LINK_RECIPE).isEmpty();
}

bool ActivationArguments::IsRecipeIdentifier(const QString &identifier)
{
    // Anchored as a whole: "$" would also let a final line break through.
    static const QRegularExpression allowed(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]{1,%1}").arg(MaxRecipeIdentifierLength)));
    // As a segment of the request's path "." and ".." would name a folder: no request goes out.
    return allowed.match(identifier).hasMatch() && identifier != QLatin1StringView(".") &&
           !identifier.contains(QLatin1StringView(".."));
}

QString ActivationArguments::VoiceIngredient(const QString &text)
{
    QString kept;
    kept.reserve(qMin(text.size(), MaxIngredientLength * 2));
    for (const QChar character : text) {
        const QChar::Category category = character.category();
        // Control and format characters (bidirectional overrides among them) never reach a
        // search term; a line break counts as a space.
        if (category == QChar::Other_Control || category == QChar::Other_Format) {
            if (character == QLatin1Char('\n') || character == QLatin1Char('\t') || character == QLatin1Char('\r'))
                kept.append(QLatin1Char(' '));
            continue;
        }
        kept.append(character);
    }
    kept = kept.trimmed();
    if (kept.size() > MaxIngredientLength) {
        kept.truncate(MaxIngredientLength);
        // Never half a surrogate pair at the cut.
        if (kept.back().isHighSurrogate())
            kept.chop(1);
        kept = kept.trimmed();
    }
    return kept;
}

} // namespace Orzola
