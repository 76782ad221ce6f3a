/*
 * Holds an error text for an alert and copies it to the system clipboard on request. The text
 * arrives through SetExceptionMessage after construction; until then it is empty and Copy does
 * nothing. The services are only passed on to the base class.
 */
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"

#include "Mvvm/NavigationService.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Orzola::ViewModels::Partials::Alerts {

DisplayErrorAlertViewModel::DisplayErrorAlertViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                                       std::shared_ptr<IAuthenticationService> authService,
                                                       std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                                       std::shared_ptr<IAnalyticsService> analyticsService,
                                                       QObject *parent)
    : AlertBaseViewModel(std::move(navigationService), std::move(authService), std::move(eventAggregator),
                         std::move(analyticsService), parent)
{
}

DisplayErrorAlertViewModel::~DisplayErrorAlertViewModel() = default;

QString DisplayErrorAlertViewModel::ExceptionMessage() const
{
    return _exceptionMessage;
}

void DisplayErrorAlertViewModel::SetExceptionMessage(const QString &exceptionMessage)
{
    Set(_exceptionMessage, exceptionMessage, QStringLiteral("ExceptionMessage"));
}

void DisplayErrorAlertViewModel::Copy()
{
    // Setting an empty text would wipe out what the user had copied before.
    if (_exceptionMessage.isEmpty()) {
        return;
    }
    // Qt returns null here when no application object exists, and the copy is then skipped
    // silently.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(_exceptionMessage);
    }
}

} // namespace Orzola::ViewModels::Partials::Alerts
