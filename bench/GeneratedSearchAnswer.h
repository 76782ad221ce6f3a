#pragma once

#include <QString>

namespace OrzolaBench {

/// A search answer of recipeCount recipes, each with full ingredient lines and nutrition estimates.
QString GeneratedSearchAnswer(int recipeCount);

} // namespace OrzolaBench
