/*
 * Opens a settings page from its name by a chain of lookups: the name gives a MenuSettingsPages
 * value, that gives a view model class name, and that gives the page type to navigate to. An
 * unknown name or a missing view is logged and ends the chain without navigating. A new page needs
 * an enum key and a case in viewModelOf.
 */
#include "ViewModels/Screens/SettingsViewModel.h"

#include "Mvvm/NavigationService.h"
#include "Mvvm/ViewLocator.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Settings/Enumerations.h"
#include "Settings/SettingsLogging.h"
#include "ViewModels/Screens/AboutOrzolaViewModel.h"
#include "ViewModels/Screens/DietaryPreferencesViewModel.h"
#include "ViewModels/Screens/FeedbackViewModel.h"
#include "ViewModels/Screens/MyAccountViewModel.h"

#include <QMetaEnum>

#include <optional>

namespace Orzola::ViewModels::Screens {

namespace {

// Compares the name with the enum's keys from the meta-object and ignores case, so "feedback"
// finds Feedback. A renamed key therefore changes the names accepted here. An empty or unknown
// name gives nullopt.
std::optional<MenuSettingsPages> pageNamed(const QString &name)
{
    const QMetaEnum pages = QMetaEnum::fromType<MenuSettingsPages>();
    for (int i = 0; i < pages.keyCount(); ++i) {
        if (name.compare(QLatin1String(pages.key(i)), Qt::CaseInsensitive) == 0) {
            return static_cast<MenuSettingsPages>(pages.value(i));
        }
    }
    return std::nullopt;
}

// Takes the names from the meta-objects, so renaming a class cannot leave an old string behind.
QString viewModelOf(MenuSettingsPages page)
{
    switch (page) {
    case MenuSettingsPages::MyAccount:
        return QString::fromLatin1(MyAccountViewModel::staticMetaObject.className());
    case MenuSettingsPages::DietaryPreferences:
        return QString::fromLatin1(DietaryPreferencesViewModel::staticMetaObject.className());
    case MenuSettingsPages::AboutOrzola:
        return QString::fromLatin1(AboutOrzolaViewModel::staticMetaObject.className());
    case MenuSettingsPages::Feedback:
        return QString::fromLatin1(FeedbackViewModel::staticMetaObject.className());
    }
    // Reached for a value that has no case above. The switch has no default, so compilers can warn
    // about a forgotten page.
    return {};
}

} // namespace

SettingsViewModel::SettingsViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                     std::shared_ptr<IAuthenticationService> authService,
                                     std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                     std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), std::move(authService), std::move(eventAggregator),
                          std::move(analyticsService), parent)
{
}

SettingsViewModel::~SettingsViewModel() = default;

QStringList SettingsViewModel::MenuItems() const
{
    return _menuItems;
}

// The visit is sent at each activation, and skipped when there is no analytics service.
void SettingsViewModel::OnActivate()
{
    ScreenBaseViewModel::OnActivate();
    if (_analyticsService) {
        _analyticsService->SendPageVisit(QStringLiteral("Settings"));
    }
}

void SettingsViewModel::NavigateSubPage(const QString &destination)
{
    const std::optional<MenuSettingsPages> page = pageNamed(destination);
    if (!page) {
        qCWarning(lcSettings) << "No settings page is called" << destination;
        return;
    }
    const QString viewModel = viewModelOf(*page);
    const QString pageType = Mvvm::ViewLocator::LocateForModelType(viewModel);
    if (pageType.isEmpty()) {
        qCWarning(lcSettings) << "No view found for" << viewModel;
        return;
    }
    // Without a navigation service the call ends here silently, even for a valid page.
    if (_navigationService) {
        _navigationService->Navigate(pageType);
    }
}

} // namespace Orzola::ViewModels::Screens
