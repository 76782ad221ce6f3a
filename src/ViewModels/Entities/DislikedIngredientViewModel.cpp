#include "ViewModels/Entities/DislikedIngredientViewModel.h"

namespace Orzola::ViewModels::Entities {

DislikedIngredientViewModel::DislikedIngredientViewModel(const QString &name, QObject *parent)
    : PropertyChangedBase(parent)
    , _name(name)
{
}

DislikedIngredientViewModel::~DislikedIngredientViewModel() = default;

QString DislikedIngredientViewModel::Name() const
{
    return _name;
}

void DislikedIngredientViewModel::SetName(const QString &name)
{
    // Compared as texts, exactly.
    Set(_name, name, QStringLiteral("Name"));
}

} // namespace Orzola::ViewModels::Entities
