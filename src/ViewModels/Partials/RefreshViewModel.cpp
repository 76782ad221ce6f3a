#include "ViewModels/Partials/RefreshViewModel.h"

namespace Orzola::ViewModels::Partials {

RefreshViewModel::RefreshViewModel(QObject *parent)
    : PropertyChangedBase(parent)
{
}

QString RefreshViewModel::LastLoadedPhrase(const QDateTime &lastLoaded, const QDateTime &now)
{
    // Totals, not the hour and minute of the span: two days ago is not "seconds ago".
    const qint64 seconds = lastLoaded.secsTo(now);
    if (seconds >= 3600)
        return QStringLiteral("a few hours ago");
    if (seconds >= 60)
        return QStringLiteral("a few minutes ago");
    return QStringLiteral("a few seconds ago");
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
