#pragma once

#include "ViewModels/ScreenBaseViewModel.h"

#include <QString>
#include <QStringList>

namespace Orzola::ViewModels::Screens {

/// The settings menu: it leads to the account, dietary-preference, about and feedback screens.
class SettingsViewModel : public Orzola::ViewModels::ScreenBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(QStringList MenuItems READ MenuItems CONSTANT FINAL)

public:
    SettingsViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                      std::shared_ptr<IAuthenticationService> authService,
                      std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                      std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~SettingsViewModel() override;

    QStringList MenuItems() const;

    /// Opens the screen of the MenuSettingsPages member named `destination` (any letter case);
    /// an unknown name is logged and changes nothing.
    Q_INVOKABLE void NavigateSubPage(const QString &destination);

protected:
    void OnActivate() override;

private:
    QStringList _menuItems;
};

} // namespace Orzola::ViewModels::Screens
