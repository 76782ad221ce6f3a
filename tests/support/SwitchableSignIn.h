#pragma once

#include "Services/Authentication/IAuthenticationService.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Orzola::Testing {

// Who is signed in may change under a service, as it does when a new sign-in replaces the user.
// Every call goes on to the authentication service that the test switched to last, or, given a
// way to make one, to a new service for each call, which reads the user table afresh.
class SwitchableSignIn : public IAuthenticationService
{
public:
    using Maker = std::function<std::shared_ptr<IAuthenticationService>()>;

    SwitchableSignIn() = default;
    explicit SwitchableSignIn(Maker fresh)
        : m_fresh(std::move(fresh))
    {
    }

    void SwitchTo(std::shared_ptr<IAuthenticationService> service) { m_current = std::move(service); }

    QCoro::Task<std::optional<User>> GetCurrentUserAsync() override { return Target().GetCurrentUserAsync(); }
    QCoro::Task<bool> CheckLoggedInLocallyAsync() override { return Target().CheckLoggedInLocallyAsync(); }
    QCoro::Task<AuthenticationResult> LoginAsync(QString email, QString password) override
    {
        return Target().LoginAsync(std::move(email), std::move(password));
    }
    void LoginOAuth(const QString &providerName, CompleteCallback completeCallback) override
    {
        Target().LoginOAuth(providerName, std::move(completeCallback));
    }
    QCoro::Task<> LogoutAsync() override { return Target().LogoutAsync(); }
    QCoro::Task<> EndSessionAsync() override { return Target().EndSessionAsync(); }
    QCoro::Task<AuthenticationResult> RegisterAsync(QString firstName, QString lastName, QString email,
                                                    QString password) override
    {
        return Target().RegisterAsync(std::move(firstName), std::move(lastName), std::move(email), std::move(password));
    }
    QCoro::Task<std::optional<User>> UpdateUserFromServerAsync() override
    {
        return Target().UpdateUserFromServerAsync();
    }
    QCoro::Task<ProfileRead> ReadUserFromServerAsync(QByteArray signIn) override
    {
        return Target().ReadUserFromServerAsync(std::move(signIn));
    }
    QCoro::Task<bool> ChangeCurrentUserAsync(QByteArray signIn, UserChange change) override
    {
        return Target().ChangeCurrentUserAsync(std::move(signIn), std::move(change));
    }
    quint64 UserChanges() override { return Target().UserChanges(); }
    QCoro::Task<> UpdateUserOnServerAsync(std::optional<User> user) override
    {
        return Target().UpdateUserOnServerAsync(std::move(user));
    }

private:
    IAuthenticationService &Target()
    {
        if (!m_fresh)
            return *m_current;
        // Kept to the end of the test, so that no pending call outlives its service.
        m_made.push_back(m_fresh());
        return *m_made.back();
    }

    Maker m_fresh;
    std::shared_ptr<IAuthenticationService> m_current;
    std::vector<std::shared_ptr<IAuthenticationService>> m_made;
};

} // namespace Orzola::Testing
