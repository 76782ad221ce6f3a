#pragma once

#include "ViewModels/AlertBaseViewModel.h"

#include <QString>

namespace Orzola::ViewModels::Partials::Alerts {

/// The alert that tells the user what is wrong with what they typed.
class ValidationAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")
    Q_PROPERTY(QString Message READ Message WRITE SetMessage NOTIFY MessageChanged FINAL)

public:
    explicit ValidationAlertViewModel(const QString &message, QObject *parent = nullptr);
    ~ValidationAlertViewModel() override;

    QString Message() const;
    void SetMessage(const QString &message);

Q_SIGNALS:
    void MessageChanged();

private:
    QString _message;
};

} // namespace Orzola::ViewModels::Partials::Alerts
