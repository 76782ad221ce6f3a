#include "ViewModels/Partials/RefreshViewModel.h"

namespace Orzola::ViewModels::Partials {

RefreshViewModel::RefreshViewModel(QObject *parent)
    : PropertyChangedBase(parent)
{
}

void RefreshViewModel::SetRefreshState(int refreshState)
{
    if (refreshState != VisibleSpinning && refreshState != VisibleNotSpinning && refreshState != Hidden)
        return;
    const bool shown = refreshState != Hidden;
    const bool wasVisible = IsVisible();
    _isRefreshNeeded = shown;
    // The bar also appears when only the need changed (scrolled up while hidden).
    if (!Set(_isVisible, shown, QStringLiteral("IsVisible")) && wasVisible != IsVisible())
        NotifyOfPropertyChange(QStringLiteral("IsVisible"));
    SetIsLoading(refreshState == VisibleSpinning);
}

void RefreshViewModel::RecipeListScrolled(int direction)
{
    if (direction == Up)
        SetIsVisible(true);
    else if (direction == Down)
        SetIsVisible(false);
}

} // namespace Orzola::ViewModels::Partials
