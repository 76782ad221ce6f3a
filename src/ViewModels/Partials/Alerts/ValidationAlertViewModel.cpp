/*
 * Pairs a replaceable message with a title that is settled at construction and has no setter.
 */
#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

// An empty title counts as none: it becomes DetailsTitle, while any other text is kept as given.
ValidationAlertViewModel::ValidationAlertViewModel(const QString &message, const QString &title, QObject *parent)
    : AlertBaseViewModel(parent)
    , _title(title.isEmpty() ? QString::fromLatin1(DetailsTitle) : title)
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
