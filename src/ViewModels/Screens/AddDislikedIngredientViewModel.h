#pragma once

#include "Models/Entities/User.h"
#include "Mvvm/BindableCollection.h"
#include "ViewModels/Entities/DislikedIngredientViewModel.h"
#include "ViewModels/Partials/SearchBoxViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"
#include "ViewModels/TasteProfileSaver.h"

#include <QString>

#include <memory>
#include <optional>

namespace Orzola {
class IRepository;
class ISearchService;
} // namespace Orzola

namespace Orzola::ViewModels::Screens {

/// The signed-in user's disliked ingredients: a pick from the ingredient suggestions adds one,
/// a delete removes one, and each change is saved at once.
class AddDislikedIngredientViewModel : public Orzola::ViewModels::ScreenBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(
        Orzola::ViewModels::Partials::SearchBoxViewModel *SearchBoxViewModel READ SearchBoxViewModel CONSTANT FINAL)
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *DislikedIngredients READ DislikedIngredientsModel CONSTANT FINAL)

public:
    using DislikedIngredientList = Mvvm::BindableCollection<std::shared_ptr<Entities::DislikedIngredientViewModel>>;

    AddDislikedIngredientViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                   std::shared_ptr<IAuthenticationService> authService,
                                   std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                   std::shared_ptr<IAnalyticsService> analyticsService,
                                   std::shared_ptr<IRepository> repository,
                                   std::shared_ptr<ISearchService> searchService, QObject *parent = nullptr);
    ~AddDislikedIngredientViewModel() override;

    Partials::SearchBoxViewModel *SearchBoxViewModel() const { return _searchBoxViewModel.get(); }
    const DislikedIngredientList &DislikedIngredients() const { return _dislikedIngredients; }

    /// Appends the ingredient unless the list holds that very name (letter case counts) and
    /// saves; a name with a comma is refused with a message, as it would come back as two.
    QCoro::Task<> AddIngredient(QString ingredient);
    /// Removes this very entry and saves; another entry of the same name stays.
    QCoro::Task<> DeleteIngredientAsync(Entities::DislikedIngredientViewModel *ingredient);
    QCoro::Task<> LoadUserWithDislikedIngredients();

    /// The page's delete button; returns at once.
    Q_INVOKABLE void DeleteIngredient(Orzola::ViewModels::Entities::DislikedIngredientViewModel *ingredient);
    Q_INVOKABLE void NavigateBack();

protected:
    void OnInitialize() override;

private:
    Mvvm::BindableCollectionBase *DislikedIngredientsModel() { return &_dislikedIngredients; }

    QCoro::Task<> initializeAsync();
    void SearchBoxViewModel_SearchTermSelected(QObject *sender, const QString &searchTerm);
    QCoro::Task<> UpdateUserDislikedIngredients();
    QCoro::Task<> signInFirstAsync();

    std::optional<User> _currentUser;
    std::shared_ptr<IRepository> _repository;
    TasteProfileSaver _saver;
    std::unique_ptr<Partials::SearchBoxViewModel> _searchBoxViewModel;
    DislikedIngredientList _dislikedIngredients;
};

} // namespace Orzola::ViewModels::Screens
