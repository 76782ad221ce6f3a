#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Orzola {

/// The address that saves a recipe into the user's collection of all saved recipes.
class ZoffUriBuilder
{
public:
    /// Throws as PathSegment::Encode for an unfit user name.
    explicit ZoffUriBuilder(const QString &username);

    QUrl Build() const;

private:
    QByteArray ZoffUrl;
    QByteArray _username;
};

} // namespace Orzola
