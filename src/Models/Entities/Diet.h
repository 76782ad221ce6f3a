#pragma once

#include "Models/Entities/CatalogueEntry.h"

namespace Orzola {

/// A diet of the catalogue, and a row of the local diet table.
struct Diet : CatalogueEntry
{
    Q_GADGET
    Q_CLASSINFO("Table", "Diet")
    Q_CLASSINFO("PrimaryKey", "Id")
    Q_CLASSINFO("AutoIncrement", "Id")
};

} // namespace Orzola
