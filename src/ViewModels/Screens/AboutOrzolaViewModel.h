#pragma once

#include "ViewModels/ScreenBaseViewModel.h"
#include "ViewModels/Screens/AboutTab.h"

#include <QList>
#include <QVariantList>

namespace Orzola {
class IPlatformService;
}

namespace Orzola::ViewModels::Screens {

/// The about screen: the terms of service and the privacy policy, and the version dialog.
class AboutOrzolaViewModel : public Orzola::ViewModels::ScreenBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    /// The tabs as QML reads them: AboutTab values.
    Q_PROPERTY(QVariantList AboutTabs READ AboutTabsForViews NOTIFY AboutTabsChanged FINAL)

public:
    AboutOrzolaViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                         std::shared_ptr<IAuthenticationService> authService,
                         std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                         std::shared_ptr<IAnalyticsService> analyticsService,
                         std::shared_ptr<IPlatformService> platformService, QObject *parent = nullptr);
    ~AboutOrzolaViewModel() override;

    /// The two tabs for the web site `webSite`: terms of service, then privacy policy. The
    /// pages are loaded over https only (plain http only from this machine's loopback).
    static QList<AboutTab> TabsFor(const QString &webSite);

    QList<AboutTab> AboutTabs() const;
    void SetAboutTabs(const QList<AboutTab> &tabs);
    QVariantList AboutTabsForViews() const;

    /// Shows the version dialog.
    Q_INVOKABLE void Info();
    Q_INVOKABLE void NavigateBack();

Q_SIGNALS:
    void AboutTabsChanged();

private:
    QList<AboutTab> _aboutTabs;
};

} // namespace Orzola::ViewModels::Screens
