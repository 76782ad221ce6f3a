#pragma once

#include "ViewModels/AlertBaseViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Partials::Alerts {

/// Asks before the recipe's source page opens in the system browser.
class OpenBrowserAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by the directions tab")
    Q_PROPERTY(QString SourceRecipeUrl READ SourceRecipeUrl CONSTANT FINAL)

public:
    explicit OpenBrowserAlertViewModel(QObject *parent = nullptr);

    QString SourceRecipeUrl() const { return _sourceRecipeUrl; }
    void SetSourceRecipeUrl(const QString &value) { _sourceRecipeUrl = value; }

    /// Opens the page when it is an absolute http(s) address, then closes the alert.
    Q_INVOKABLE void Open();
    Q_INVOKABLE void Cancel();

private:
    QString _sourceRecipeUrl;
};

} // namespace Orzola::ViewModels::Partials::Alerts
