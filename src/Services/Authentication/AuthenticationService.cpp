#include "Services/Authentication/AuthenticationService.h"

#include "Models/Messages/LogoutMessage.h"
#include "Mvvm/EventAggregator.h"

#include <stdexcept>

namespace Orzola {

AuthenticationService::AuthenticationService(Mvvm::EventAggregator *eventAggregator,
                                             std::shared_ptr<IRepository> repository,
                                             std::shared_ptr<IPlatformService> platformService)
    : _repository(std::move(repository))
    , _platformService(std::move(platformService))
    , _eventAggregator(eventAggregator)
{
    if (_eventAggregator)
        _eventAggregator->Subscribe(this);
}

QCoro::Task<std::optional<User>> AuthenticationService::GetCurrentUserAsync()
{
    if (!_hasLoadedFromDb) {
        QCoro::Task<> loaded = loadUserFromDb();
        co_await loaded;
    }
    std::optional<User> current = _currentUser;
    co_return current;
}

QCoro::Task<bool> AuthenticationService::CheckLoggedInLocallyAsync()
{
    QCoro::Task<std::optional<User>> current = GetCurrentUserAsync();
    co_return (co_await current).has_value();
}

QCoro::Task<> AuthenticationService::loadUserFromDb()
{
    QCoro::Task<std::optional<User>> first = _repository->FirstOrDefaultAsync<User>();
    _currentUser = co_await first;
    _hasLoadedFromDb = true;
}

QCoro::Task<> AuthenticationService::LogoutAsync()
{
    if (_eventAggregator)
        _eventAggregator->PublishOnUIThread(LogoutMessage{});
    QCoro::Task<> deleted = _repository->DeleteAllAsync<User>();
    co_await deleted;
    _currentUser.reset();
}

// Sign-in paths arrive with the sign-in clients.
QCoro::Task<AuthenticationResult> AuthenticationService::LoginAsync(QString, QString)
{
    throw std::logic_error("e-mail sign-in is not available yet");
    co_return AuthenticationResult{};
}

void AuthenticationService::LoginOAuth(const QString &, CompleteCallback completeCallback)
{
    _oauthCompleteCallback = std::move(completeCallback);
}

QCoro::Task<AuthenticationResult> AuthenticationService::RegisterAsync(QString, QString, QString, QString)
{
    throw std::logic_error("registration is not available yet");
    co_return AuthenticationResult{};
}

QCoro::Task<std::optional<User>> AuthenticationService::UpdateUserFromServerAsync()
{
    QCoro::Task<std::optional<User>> current = GetCurrentUserAsync();
    co_return co_await current;
}

QCoro::Task<> AuthenticationService::UpdateUserOnServerAsync(std::optional<User>)
{
    co_return;
}

} // namespace Orzola
