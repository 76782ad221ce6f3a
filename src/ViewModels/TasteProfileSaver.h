#pragma once

#include "Models/Entities/User.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

namespace Orzola {
class IAuthenticationService;
} // namespace Orzola

namespace Orzola::Mvvm {
class EventAggregator;
} // namespace Orzola::Mvvm

namespace Orzola::ViewModels {

/// Saves the signed-in user's taste profile (disliked ingredients, diets, allergies): the
/// local user table, then the recipe service, then one DietaryPreferencesUpdatedMessage, on
/// which the search reads the profile afresh. Saves of every screen run one after the other,
/// each on the user as the one before left it. A save that the service refuses puts the stored
/// user back as it was, drops the saves waiting behind it (they were made on top of the failed
/// change) and ends with the failure, for the failure policy to report. A save whose outcome
/// is unknown (no answer in time, a cut answer) may have been applied: the profile is read back
/// from the service and stored as it is there instead; where even that read fails, the change
/// is kept, the save ends with its failure, and SettleAsync reads the profile later.
class TasteProfileSaver
{
public:
    enum class Outcome {
        Saved,
        /// Nobody is signed in (any more): nothing was saved.
        NoUser,
        /// An earlier save failed while this one waited: nothing was saved.
        Dropped,
        /// The outcome was unknown; the stored user is now the service's profile (or nobody, where
        /// the service no longer accepted the sign-in).
        ReadBack,
    };
    /// Applies the screen's change to the stored user.
    using Change = std::function<void(User &)>;

    TasteProfileSaver(std::shared_ptr<IAuthenticationService> authService,
                      std::shared_ptr<Mvvm::EventAggregator> eventAggregator);

    QCoro::Task<Outcome> SaveAsync(Change change) const;
    /// Waits for every save asked for before it. Then, after a save whose outcome stayed
    /// unknown (its read-back failed too, so the change was kept), reads the profile as the
    /// service holds it, in turn with the saves. True when the
    /// stored user is now the service's profile; false when there was nothing to settle or the
    /// service still did not answer.
    QCoro::Task<bool> SettleAsync() const;

    /// Counts the saves asked for: a screen that reads the user compares it with the count
    /// taken when it asked, since a save asked for meanwhile may not have stored its change yet.
    static quint64 SavesAsked();

    /// A list as the user row stores it: joined by commas, the empty text (never null) when empty.
    static QString ListText(const QStringList &pieces);

private:
    std::shared_ptr<IAuthenticationService> _authService;
    std::shared_ptr<Mvvm::EventAggregator> _eventAggregator;
};

} // namespace Orzola::ViewModels
