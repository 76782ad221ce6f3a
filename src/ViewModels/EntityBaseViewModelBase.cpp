/*
 * Hands the parent to PropertyChangedBase; the entity itself lives in the derived template.
 */
#include "ViewModels/EntityBaseViewModelBase.h"

namespace Orzola::ViewModels {

EntityBaseViewModelBase::EntityBaseViewModelBase(QObject *parent)
    : Mvvm::PropertyChangedBase(parent)
{
}

EntityBaseViewModelBase::~EntityBaseViewModelBase() = default;

} // namespace Orzola::ViewModels
