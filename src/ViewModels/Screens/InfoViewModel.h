/*
 * Declares the view model of a small dialog that adds a single observable string to
 * AlertBaseViewModel, filled at construction and open to later changes through its setter.
 */
#pragma once

#include "ViewModels/AlertBaseViewModel.h"

#include <QString>

namespace Orzola {
// A forward declaration is enough because the header only names the type inside a shared_ptr.
class IPlatformService;
}

namespace Orzola::ViewModels::Screens {

/// The version dialog of the about screen.
class InfoViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")
    Q_PROPERTY(QString Version READ Version WRITE SetVersion NOTIFY VersionChanged FINAL)

public:
    // A null platformService is accepted and leaves the version empty.
    InfoViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                  std::shared_ptr<IAuthenticationService> authService,
                  std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                  std::shared_ptr<IAnalyticsService> analyticsService,
                  std::shared_ptr<IPlatformService> platformService, QObject *parent = nullptr);
    ~InfoViewModel() override;

    /// The application's version, four numbers joined by points.
    QString Version() const;
    void SetVersion(const QString &version);

Q_SIGNALS:
    void VersionChanged();

private:
    // Empty until the constructor or SetVersion fills it.
    QString _version;
};

} // namespace Orzola::ViewModels::Screens
