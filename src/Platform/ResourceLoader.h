#pragma once

#include <QString>

namespace Orzola::Platform {

/// The application's user-visible texts by key, from the string resources built into the binary.
class ResourceLoader
{
public:
    /// The text under key; an empty text when there is none.
    QString GetString(const QString &key) const;
};

} // namespace Orzola::Platform
