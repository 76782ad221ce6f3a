#pragma once

#include <QString>
#include <QVariant>

namespace Orzola::Mvvm {

/// The simple name of a value's type, without namespace, as templates are keyed:
/// "RecipeViewModel" for a view model, "Filter" for a gadget, "String" for a text; empty for
/// no value.
QString SimpleTypeName(const QVariant &value);

} // namespace Orzola::Mvvm
