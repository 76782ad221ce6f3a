/*
 * Serves a collection's name, recipe count and preview address to its tile; an unusable address
 * becomes an empty URL.
 */
#include "ViewModels/Entities/CollectionViewModel.h"

#include "ViewModels/WebAddress.h"

namespace Orzola::ViewModels::Entities {

CollectionViewModel::CollectionViewModel(const Collection &collection, QObject *parent)
    : EntityBaseViewModel<Collection>(collection, parent)
{
    // A copy: a later SetEntity leaves this count alone.
    SetRecipeCount(collection.TotalCount);
}

CollectionViewModel::~CollectionViewModel() = default;

QUrl CollectionViewModel::Image() const
{
    return IsWebAddress(_imagePath) ? QUrl(_imagePath) : QUrl();
}

} // namespace Orzola::ViewModels::Entities
