#pragma once

#include <QString>

namespace Orzola {

/// A failure whose text the active screen shows.
struct DisplayErrorMessage
{
    QString ExceptionMessage;
};

} // namespace Orzola
