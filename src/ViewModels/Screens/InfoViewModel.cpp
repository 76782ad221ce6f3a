/*
 * Fills the version dialog by asking the platform service for the application's version once,
 * during construction, and storing it through the property's own setter.
 */
#include "ViewModels/Screens/InfoViewModel.h"

#include "Services/Platform/IPlatformService.h"

namespace Orzola::ViewModels::Screens {

InfoViewModel::InfoViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                             std::shared_ptr<IAuthenticationService> authService,
                             std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                             std::shared_ptr<IAnalyticsService> analyticsService,
                             std::shared_ptr<IPlatformService> platformService, QObject *parent)
    : AlertBaseViewModel(std::move(navigationService), std::move(authService), std::move(eventAggregator),
                         std::move(analyticsService), parent)
{
    // The service is optional: without one the version stays an empty string. It is used only here
    // and not kept.
    if (platformService) {
        SetVersion(platformService->AppVersion());
    }
}

InfoViewModel::~InfoViewModel() = default;

QString InfoViewModel::Version() const
{
    return _version;
}

void InfoViewModel::SetVersion(const QString &version)
{
    // The text has to match the property name declared in the header.
    Set(_version, version, QStringLiteral("Version"));
}

} // namespace Orzola::ViewModels::Screens
