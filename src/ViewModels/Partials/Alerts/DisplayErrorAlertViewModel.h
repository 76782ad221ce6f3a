#pragma once

#include "ViewModels/AlertBaseViewModel.h"

#include <QString>

namespace Orzola::ViewModels::Partials::Alerts {

/// The alert that shows a failure's own text, which the user can copy.
class DisplayErrorAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")
    Q_PROPERTY(
        QString ExceptionMessage READ ExceptionMessage WRITE SetExceptionMessage NOTIFY ExceptionMessageChanged FINAL)

public:
    DisplayErrorAlertViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                               std::shared_ptr<IAuthenticationService> authService,
                               std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                               std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~DisplayErrorAlertViewModel() override;

    QString ExceptionMessage() const;
    void SetExceptionMessage(const QString &exceptionMessage);

    /// Puts the text on the clipboard; an empty text leaves the clipboard as it was.
    Q_INVOKABLE void Copy();

Q_SIGNALS:
    void ExceptionMessageChanged();

private:
    QString _exceptionMessage;
};

} // namespace Orzola::ViewModels::Partials::Alerts
