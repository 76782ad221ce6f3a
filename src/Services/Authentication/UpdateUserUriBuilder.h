#pragma once

#include <QUrl>

namespace Orzola {

/// The address of the taste-profile update, outside the API base path (a deployment setting).
class UpdateUserUriBuilder
{
public:
    QUrl Build() const;
};

} // namespace Orzola
