#pragma once

#include <QString>

namespace Orzola::ViewModels::Partials {

/// Shows `message` in a validation alert and returns at once; the e-mail forms tell the user
/// what went wrong with it. Without a title, the alert says to check what was typed.
void ShowValidationAlert(const QString &message, const QString &title = QString());

} // namespace Orzola::ViewModels::Partials
