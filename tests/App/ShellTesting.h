#pragma once

#include "KeptOnThisMachine.h"
#include "Models/Entities/User.h"
#include "Mvvm/Frame.h"
#include "Mvvm/TestScreens.h"
#include "Services/LocalStorage/Repository.h"
#include "support/Await.h"
#include "support/TemporaryHome.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// What the tests of the running application share: the signed-in user and what a frame shows.
namespace Orzola::ShellTesting {

using Testing::Await;

/// "Orzola.Views.HomePage" → "HomePage".
inline QString ShortName(const QString &pageType)
{
    return pageType.section(QLatin1Char('.'), -1);
}

/// The page a frame shows and the parameter its screen was activated with: "RecipeDetailPage abc".
inline QString Shown(const Mvvm::Frame *frame)
{
    if (!frame)
        return QStringLiteral("no shell");
    QStringList log;
    if (const auto *screen = dynamic_cast<ViewModels::Screens::RecordingScreen *>(frame->ContentViewModel().get()))
        log = screen->log;
    else if (const auto *home =
                 dynamic_cast<ViewModels::Screens::RecordingHomeViewModel *>(frame->ContentViewModel().get()))
        log = home->log;
    else if (const auto *recipe =
                 dynamic_cast<ViewModels::Screens::RecordingRecipeDetailViewModel *>(frame->ContentViewModel().get()))
        log = recipe->log;
#ifdef ORZOLA_HAS_SEARCH_VIEW_MODEL
    else if (const auto *search =
                 dynamic_cast<ViewModels::Screens::RecordingSearchViewModel *>(frame->ContentViewModel().get()))
        log = search->log;
#endif
    const QString activation = log.isEmpty() ? QString() : log.constLast();
    return ShortName(frame->SourcePageType()) + QLatin1Char(' ') + activation.mid(QStringLiteral("activate ").size());
}

/// Leaves the local user table with one signed-in user, or with none.
inline void SetSignedIn(bool signedIn)
{
    Repository repository;
    for (const User &user : Await(repository.GetAllAsync<User>()))
        Await(repository.DeleteAsync(user));
    if (!signedIn)
        return;
    User user;
    user.Email = QStringLiteral("cook@example.org");
    user.Username = QStringLiteral("cook");
    user.AuthenticationProviderName = QStringLiteral("orzola");
    user.Token = QStringLiteral("token");
    user.TokenExpiration = 1700000000;
    Await(repository.InsertAsync(user));
}

} // namespace Orzola::ShellTesting
