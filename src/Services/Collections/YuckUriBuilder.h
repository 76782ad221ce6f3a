#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Orzola {

/// The address that takes a recipe out of the user's collection of all saved recipes.
class YuckUriBuilder
{
public:
    /// Throws as PathSegment::Encode for an unfit user name or recipe identifier.
    YuckUriBuilder(const QString &username, const QString &recipeId);

    QUrl Build() const;

private:
    QByteArray YuckUrl;
    QByteArray _username;
    QByteArray _recipeId;
};

} // namespace Orzola
