#pragma once

#include <QString>

namespace Orzola {

/// A search was submitted from the page header.
struct SearchSubmittedMessage
{
    QString QueryText;
};

} // namespace Orzola
