#pragma once

#include "Models/Entities/CatalogueEntry.h"

namespace Orzola {

/// A allergy of the catalogue, and a row of the local allergy table.
struct Allergy : CatalogueEntry
{
    Q_GADGET
    Q_CLASSINFO("Table", "Allergy")
    Q_CLASSINFO("PrimaryKey", "Id")
    Q_CLASSINFO("AutoIncrement", "Id")
};

} // namespace Orzola
