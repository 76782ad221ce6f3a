#pragma once

#include <QString>

namespace Orzola::ViewModels::Partials {

/// Shows `message` in a validation alert and returns at once; the e-mail forms tell the user
/// what went wrong with it.
void ShowValidationAlert(const QString &message);

} // namespace Orzola::ViewModels::Partials
