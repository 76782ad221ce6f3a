#pragma once

#include <QString>

namespace Orzola::ViewModels {

/// Whether an address from the service is an absolute http(s) address with a host: the
/// only kind that is loaded as an image or handed to the browser.
bool IsWebAddress(const QString &address);

} // namespace Orzola::ViewModels
