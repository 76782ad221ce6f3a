#pragma once

#include "ViewModels/AlertBaseViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Partials::Alerts {

/// Asks before a group of search filters goes back to "no restriction".
class ResetFilterAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")
    Q_PROPERTY(QString MessageText READ MessageText CONSTANT FINAL)

public:
    explicit ResetFilterAlertViewModel(QObject *parent = nullptr);
    ~ResetFilterAlertViewModel() override;

    /// False until the user confirms; closing the alert otherwise is declining.
    bool IsConfirmed = false;
    /// The words naming what is reset, set before the alert is shown.
    QString FilterName;

    QString MessageText() const;

    Q_INVOKABLE void Confirm();
};

} // namespace Orzola::ViewModels::Partials::Alerts
