/*
 * The question is put together from FilterName at each read, and confirming leaves its answer in
 * IsConfirmed for the opener.
 */
#include "ViewModels/Partials/Alerts/ResetFilterAlertViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

ResetFilterAlertViewModel::ResetFilterAlertViewModel(QObject *parent)
    : AlertBaseViewModel(parent)
{
}

ResetFilterAlertViewModel::~ResetFilterAlertViewModel() = default;

QString ResetFilterAlertViewModel::MessageText() const
{
    return QStringLiteral("Are you sure you want to reset your %1?").arg(FilterName);
}

void ResetFilterAlertViewModel::Confirm()
{
    // Set before Close(), so the answer is ready when the opener resumes.
    IsConfirmed = true;
    Close();
}

} // namespace Orzola::ViewModels::Partials::Alerts
