#include "ViewModels/Entities/CollectionViewModel.h"

namespace Orzola::ViewModels::Entities {

CollectionViewModel::CollectionViewModel(const Collection &collection, QObject *parent)
    : EntityBaseViewModel<Collection>(collection, parent)
    , _recipeCount(collection.TotalCount)
{
}

} // namespace Orzola::ViewModels::Entities
