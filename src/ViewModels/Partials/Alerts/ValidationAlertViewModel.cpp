#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

ValidationAlertViewModel::ValidationAlertViewModel(const QString &message, QObject *parent)
    : AlertBaseViewModel(parent)
{
    SetMessage(message);
}

ValidationAlertViewModel::~ValidationAlertViewModel() = default;

QString ValidationAlertViewModel::Message() const
{
    return _message;
}

void ValidationAlertViewModel::SetMessage(const QString &message)
{
    Set(_message, message, QStringLiteral("Message"));
}

} // namespace Orzola::ViewModels::Partials::Alerts
