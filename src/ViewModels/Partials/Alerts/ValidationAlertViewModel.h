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
    Q_PROPERTY(QString Title READ Title CONSTANT FINAL)

public:
    /// The title of an alert about what the user typed.
    static constexpr const char *DetailsTitle = "Please check your details";

    /// Without a title, the alert says to check what was typed.
    explicit ValidationAlertViewModel(const QString &message, const QString &title = QString(),
                                      QObject *parent = nullptr);
    ~ValidationAlertViewModel() override;

    QString Message() const;
    void SetMessage(const QString &message);
    QString Title() const { return _title; }

Q_SIGNALS:
    void MessageChanged();

private:
    QString _message;
    QString _title;
};

} // namespace Orzola::ViewModels::Partials::Alerts
