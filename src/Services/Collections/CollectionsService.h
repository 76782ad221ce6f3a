#pragma once

#include "Models/Entities/User.h"
#include "Models/Messages/LogoutMessage.h"
#include "Mvvm/IHandle.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/Platform/IPlatformService.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Orzola::Mvvm {
class EventAggregator;
}

namespace Orzola {

class ServiceRequest;

/// The client of the collection endpoints and the one keeper of the signed-in user's list of
/// collections, which it edits in place after every change so that screens follow without
/// asking again. A sign-out forgets the list and the user.
class CollectionsService : public QObject, public ICollectionsService, public Mvvm::IHandle<LogoutMessage>
{
    Q_OBJECT

public:
    /// Subscribes to eventAggregator (not null) for the sign-outs.
    CollectionsService(std::shared_ptr<IAuthenticationService> authenticationService,
                       Mvvm::EventAggregator *eventAggregator, std::shared_ptr<IPlatformService> platformService);

    QCoro::Task<> AddRecipeToCollection(QString collectionName, QString recipeId, QString imagePath) override;
    void ClearMyZofCategories() override;
    QCoro::Task<QList<Recipe>> GetMyZofsAllByCategory(QString collectionName, int imageSize) override;
    QCoro::Task<QList<Recipe>> GetMyZofsAsync(QString collectionName, int start, int limit, int imageSize) override;
    QCoro::Task<CollectionList> GetMyZofCategoriesAsync() override;
    bool IsNewUserForMyZofs() const override { return _isNewUserForMyZofs; }
    void SetIsNewUserForMyZofs(bool value) override { _isNewUserForMyZofs = value; }
    bool IsNewUserForRecipeDetail() const override { return _isNewUserForRecipeDetail; }
    void SetIsNewUserForRecipeDetail(bool value) override { _isNewUserForRecipeDetail = value; }
    QCoro::Task<> RemoveRecipeFromCollection(QString collectionName, QString recipeId, QString imagePath) override;
    QCoro::Task<bool> YuckRecipeAsync(QString recipeId) override;
    QCoro::Task<bool> ZoffRecipeAsync(QString recipeId) override;
    QCoro::Task<std::optional<bool>> ReadZofStateAsync(QString recipeId) override;

    void Handle(const LogoutMessage &msg) override;

private:
    /// The one way every operation makes its client: with the user's authentication headers.
    ServiceRequest buildHttpClientWithHeaders(const User &user) const;
    QCoro::Task<User> requireCurrentUser(QString missingUserText);
    QCoro::Task<QList<Recipe>> getRecipes(User user, QUrl url, int imageSize);
    /// After a failed write: whether it took effect, as `says` reads it from the recipe as the
    /// service has it now (none: the answer does not say), when the outcome was unknown and
    /// the recipe could be read back; otherwise the write's own failure goes on to the caller.
    QCoro::Task<bool> readBackOrRethrow(quint64 session, User user, QString recipeId, std::exception_ptr failure,
                                        std::function<std::optional<bool>(const Recipe &)> says);
    /// Whether the recipe as the service has it now shows the write applied, as `says` reads
    /// it; none where it could not be read or does not say.
    QCoro::Task<std::optional<bool>> readBack(User user, QString recipeId,
                                              std::function<std::optional<bool>(const Recipe &)> says);
    /// After a Zof or un-Zof answered as not done: whether it is done all the same, read back
    /// where an earlier write of that recipe may have landed unseen; false otherwise.
    QCoro::Task<bool> confirmNotDone(quint64 session, User user, QString recipeId,
                                     std::function<std::optional<bool>(const Recipe &)> says);
    /// The cached collection of that URL name while the list was loaded in this session.
    Collection *cachedCollection(const QString &urlName, quint64 session);

    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IPlatformService> _platformService;
    CollectionList _collections;
    /// Counts sign-outs, so that an answer for the previous user never lands in the cache.
    quint64 _session = 0;
    /// Recipes of this session whose last write has an outcome nobody learnt.
    QSet<QString> _mayHaveLanded;
    bool _isNewUserForMyZofs = false;
    bool _isNewUserForRecipeDetail = false;
};

} // namespace Orzola
