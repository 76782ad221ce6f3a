#pragma once

#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Platform/DataRequest.h"
#include "Platform/EmailMessage.h"
#include "ViewModels/ScreenBaseViewModel.h"
#include "ViewModels/ShareSubscription.h"

#include <QUrl>

namespace Orzola {
class IPlatformService;
}

namespace Orzola::ViewModels::Screens {

/// The feedback screen: an e-mail to support, the review page, and sharing the application.
/// While active it answers the window's share requests with the application's invitation.
class FeedbackViewModel : public Orzola::ViewModels::ScreenBaseViewModel,
                          public Mvvm::IHandle<DataRequestedClearMessage>,
                          public Mvvm::IHandle<DataRequestedReaddMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    /// False when no support address is configured: sending feedback would do nothing.
    Q_PROPERTY(bool CanSendFeedback READ CanSendFeedback CONSTANT FINAL)
    /// False when no review address is configured: the rating entry is hidden.
    Q_PROPERTY(bool CanRateApp READ CanRateApp CONSTANT FINAL)

public:
    static inline const QString Subject = QStringLiteral("My feedback about Orzola Linux app");

    FeedbackViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                      std::shared_ptr<IAuthenticationService> authService,
                      std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                      std::shared_ptr<IAnalyticsService> analyticsService,
                      std::shared_ptr<IPlatformService> platfomService, QObject *parent = nullptr);
    ~FeedbackViewModel() override;

    using ScreenBaseViewModel::Handle;
    void Handle(const DataRequestedClearMessage &message) override;
    void Handle(const DataRequestedReaddMessage &message) override;

    bool CanSendFeedback() const;
    bool CanRateApp() const;

    /// The feedback e-mail: to the support address, with the version, device and system lines.
    Platform::EmailMessage FeedbackEmail() const;
    /// The configured review address when it is an http(s) one, else an empty address.
    static QUrl ReviewUrl();

    /// Opens the mail program with the feedback e-mail; nothing without a support address.
    Q_INVOKABLE void SendFeedback();
    /// Opens the review page; nothing without a review address.
    Q_INVOKABLE void RateApp();
    /// Opens the share sheet with the application's invitation.
    Q_INVOKABLE void ShareApp();
    Q_INVOKABLE void NavigateBack();

protected:
    void OnActivate() override;
    void OnDeactivate(bool close) override;

private Q_SLOTS:
    void OnDataRequested(Orzola::Platform::DataRequest *request);

private:
    std::shared_ptr<IPlatformService> _platformService;
    // The share handler of the window while the screen is active.
    ShareSubscription _sharing{this, &FeedbackViewModel::OnDataRequested};
};

} // namespace Orzola::ViewModels::Screens
