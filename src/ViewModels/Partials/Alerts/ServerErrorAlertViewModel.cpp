/*
 * Adds no behaviour to the base alert; the separate type is what sets this alert apart.
 */
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

ServerErrorAlertViewModel::ServerErrorAlertViewModel(QObject *parent)
    : AlertBaseViewModel(parent)
{
}

ServerErrorAlertViewModel::~ServerErrorAlertViewModel() = default;

} // namespace Orzola::ViewModels::Partials::Alerts
