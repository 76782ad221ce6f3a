#include "ViewModels/Partials/Alerts/OpenBrowserAlertViewModel.h"

#include "Services/ServicesLogging.h"
#include "ViewModels/WebAddress.h"

#include <QDesktopServices>
#include <QUrl>

namespace Orzola::ViewModels::Partials::Alerts {

OpenBrowserAlertViewModel::OpenBrowserAlertViewModel(QObject *parent)
    : AlertBaseViewModel(parent)
{
}

void OpenBrowserAlertViewModel::Open()
{
    // The address comes from the service: only a web page may be handed to the desktop.
    if (!IsWebAddress(_sourceRecipeUrl))
        qCWarning(lcRecipes) << "Not opening a source address that is no web page";
    else if (!QDesktopServices::openUrl(QUrl(_sourceRecipeUrl, QUrl::StrictMode)))
        qCWarning(lcRecipes) << "The desktop did not open the source page";
    Close();
}

void OpenBrowserAlertViewModel::Cancel()
{
    Close();
}

} // namespace Orzola::ViewModels::Partials::Alerts
