#pragma once

#include <QUrl>

namespace Orzola {

/// The address of the one feed entry the live tile shows: no advertisements and no user
/// collections.
class GlanceUriBuilder
{
public:
    QUrl Build() const;
};

} // namespace Orzola
