#pragma once

#include <QUrl>

namespace Orzola {

/// The address of the signed-in user's profile.
class GetUserUriBuilder
{
public:
    QUrl Build() const;
};

} // namespace Orzola
