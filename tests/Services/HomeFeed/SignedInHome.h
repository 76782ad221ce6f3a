#pragma once

#include "Infrastructure/Storage/Db.h"
#include "Models/Entities/User.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Server/FixedPlatformService.h"
#include "support/Await.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <optional>

namespace Orzola::Testing {

/// Settings, local data and the database of the test's own, in which a user is signed in the
/// way the application keeps one: as the row of the local user table.
class SignedInHome
{
public:
    SignedInHome()
    {
        // The stored tokens are then protected with a key file here, never in the developer's keyring.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(m_home.FilePath(QStringLiteral("no-bus"))));
        const QString folder = m_home.FilePath(QStringLiteral("db"));
        m_valid = m_home.IsValid() && QDir().mkpath(folder);
        Db::SetFolder(folder);
        Orzola::Testing::Await(Db::CreateDbAsync());
    }

    ~SignedInHome() { Orzola::Testing::Await(Db::DeleteDbAsync()); }

    SignedInHome(const SignedInHome &) = delete;
    SignedInHome &operator=(const SignedInHome &) = delete;

    bool IsValid() const { return m_valid; }
    QString FilePath(const QString &name) const { return m_home.FilePath(name); }

    /// The authentication service of a process in which user is signed in; nobody without one.
    std::shared_ptr<IAuthenticationService> SignIn(std::optional<User> user) const
    {
        auto repository = std::make_shared<Repository>();
        Orzola::Testing::Await(repository->DeleteAllAsync<User>());
        if (user)
            Orzola::Testing::Await(repository->InsertAsync(*user));
        return std::make_shared<AuthenticationService>(nullptr, repository, std::make_shared<FixedPlatformService>());
    }

    static User Cook(const QString &username, const QString &token)
    {
        User user;
        user.Username = username;
        user.Email = username + QStringLiteral("@example.org");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = token;
        return user;
    }

private:
    TemporaryHome m_home;
    bool m_valid = false;
};

} // namespace Orzola::Testing
