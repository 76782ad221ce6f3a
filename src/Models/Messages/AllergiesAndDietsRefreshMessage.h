#pragma once

#include <QObject>

namespace Orzola {

/// The user's diets and allergies were refreshed; the dietary-preferences page reloads its lists.
struct AllergiesAndDietsRefreshMessage
{
    Q_GADGET
};

} // namespace Orzola
