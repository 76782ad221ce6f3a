/*
 * Goes from view model to view name to file, with an empty URL when no name is found.
 */
#include "Mvvm/QmlViewLocator.h"
#include "Mvvm/ViewLocator.h"

namespace Orzola::Mvvm {

QUrl QmlViewLocator::viewUrlFor(const QObject *viewModel)
{
    const QString viewName = ViewLocator::LocateForModel(viewModel);
    return viewName.isEmpty() ? QUrl() : ViewLocator::ViewUrl(viewName);
}

} // namespace Orzola::Mvvm
