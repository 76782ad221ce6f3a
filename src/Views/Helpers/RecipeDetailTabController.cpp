/*
 * Moves the recipe page's tab panel between its three states and publishes the geometry, flags and
 * font size that belong to each. Taps, clicks, swipes and life-cycle calls end in Minimize, Open
 * or Maximize, which set the state first and then everything that depends on it. The setters
 * signal only real changes, so entering a state again is cheap and also serves to apply new
 * measurements. Swipes count only between navigatedTo and navigatingFrom, apart from a new
 * controller, which starts as on the page. The display request is held on maximizing and released
 * on every way out.
 */
#include "Views/Helpers/RecipeDetailTabController.h"

#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Platform/DisplayRequest.h"
#include "Services/Analytics/IAnalyticsService.h"

#include <QHash>

#include <cmath>
#include <stdexcept>

namespace Orzola::Views {

namespace {

// Zero-based position in the items list: 0 is ingredients, 1 nutrition, 2 directions.
constexpr qsizetype directionsIndex = 2;

// Finds a service without requiring one. The result is null when there is no container or the
// service is not registered, so callers must test it. Exceptions other than std::logic_error pass
// through.
template <typename TService>
std::shared_ptr<TService> lookUp()
{
    const auto container = Mvvm::IoC::TryContainer();
    if (!container) {
        return nullptr;
    }
    try {
        return container->GetInstance<TService>();
    } catch (const std::logic_error &) {
        return nullptr; // not registered: nothing to report to, nowhere to go back to
    }
}

} // namespace

RecipeDetailTabController::RecipeDetailTabController(QObject *parent)
    : TabPanelController(parent)
{
    // Forwards each value of the stepper, so the bound name size follows an animation step by
    // step.
    connect(&m_fontSize, &FontSizeStepper::ValueChanged, this, &RecipeDetailTabController::recipeNameFontSizeChanged);
}

// Defined here because the header only forward-declares DisplayRequest, and the unique_ptr needs
// the complete type to delete it.
RecipeDetailTabController::~RecipeDetailTabController() = default;

// A low window outranks everything else: at a height of 362 or less the target is 13, whatever the
// name. Above that, a name of 31 to 44 characters opens at 22 and one of 45 or more at 18, and
// both return to 28 on minimizing. A result of nullopt tells the caller to leave the size alone.
std::optional<qreal> RecipeDetailTabController::RecipeNameFontTarget(qreal windowHeight, qsizetype nameLength,
                                                                     qreal currentSize, bool opening)
{
    if (windowHeight <= FontMinimumWindowHeight) {
        return FontMinimum;
    }
    if (nameLength > 30) {
        if (!opening) {
            return NameFontSize;
        }
        return nameLength >= 45 ? 18 : 22;
    }
    // Back from the smallest size once the window has grown again.
    if (currentSize == FontMinimum + 1) {
        return NameFontSize;
    }
    return std::nullopt;
}

// Does not resize the name by itself: the new length counts the next time the panel is opened or
// minimized.
void RecipeDetailTabController::SetRecipeName(const QString &name)
{
    if (m_recipeName != name) {
        m_recipeName = name;
        Q_EMIT recipeNameChanged();
    }
}

void RecipeDetailTabController::SetItems(const QVariantList &items)
{
    if (m_items != items) {
        m_items = items;
        // A tap counts against the tabs of the list it was made on.
        ForgetLastTappedTab();
        SetTabCount(int(items.size()));
        Q_EMIT itemsChanged();
        // The third entry may now be another object or be gone, so the directions tab can become
        // selected or deselected without any change of selection.
        UpdateDirectionsSelected();
    }
}

void RecipeDetailTabController::SetSelectedItem(QObject *item)
{
    if (m_selectedItem != item) {
        m_selectedItem = item;
        Q_EMIT selectedItemChanged();
    }
    // Also when the item is the same pointer again: the one held may have gone meanwhile.
    UpdateDirectionsSelected();
}

void RecipeDetailTabController::SetRecipeArea(ManipulationInputProcessor *processor)
{
    if (m_recipeArea == processor) {
        return;
    }
    if (m_recipeArea) {
        // Drops every connection from the old processor to this controller, including the lambda,
        // which has `this` as its context. Each area therefore needs a processor of its own: one
        // shared by two areas would lose both sets of connections here.
        disconnect(m_recipeArea, nullptr, this, nullptr);
    }
    m_recipeArea = processor;
    if (processor) {
        connect(processor, &ManipulationInputProcessor::ManipulationStarted, this,
                &RecipeDetailTabController::OnManipulationStarted);
        connect(processor, &ManipulationInputProcessor::ManipulationUpdated, this,
                [this](QPointF delta) { OnManipulationUpdated(delta); });
    }
    Q_EMIT recipeAreaChanged();
}

void RecipeDetailTabController::SetTabPanel(ManipulationInputProcessor *processor)
{
    if (m_tabPanel == processor) {
        return;
    }
    if (m_tabPanel) {
        disconnect(m_tabPanel, nullptr, this, nullptr);
    }
    m_tabPanel = processor;
    if (processor) {
        connect(processor, &ManipulationInputProcessor::ManipulationUpdated, this,
                [this](QPointF delta) { OnManipulationUpdatedForTab(delta); });
    }
    Q_EMIT tabPanelChanged();
}

void RecipeDetailTabController::SetDirectionsTop(ManipulationInputProcessor *processor)
{
    if (m_directionsTop == processor) {
        return;
    }
    if (m_directionsTop) {
        disconnect(m_directionsTop, nullptr, this, nullptr);
    }
    m_directionsTop = processor;
    if (processor) {
        // Goes to the same handler as the tab panel, so both areas follow the same swipe rules.
        connect(processor, &ManipulationInputProcessor::ManipulationUpdated, this,
                [this](QPointF delta) { OnManipulationUpdatedForTab(delta); });
    }
    Q_EMIT directionsTopChanged();
}

void RecipeDetailTabController::navigatedTo()
{
    m_isOnPage = true;
    Minimize();
}

void RecipeDetailTabController::tabItemsChanged()
{
    // A header height of 0 means nothing usable has been measured yet. Once measured, the state is
    // entered again, because its offsets were worked out with that 0.
    if (MeasuredHeaderHeight() == 0) {
        UpdateHeights(true);
        EnterCurrentState();
    }
}

void RecipeDetailTabController::navigatingFrom()
{
    SetPageLoaded(false);
    // Updates still coming (inertia) belong to a page that is gone.
    m_isOnPage = false;
    // Also tells the directions detail to collapse its navigation bar if the panel was maximized.
    ReleaseDisplayRequest();
}

void RecipeDetailTabController::unloaded()
{
    // The animation is stopped before the size is reset below, so that it does not carry on from
    // the old target.
    m_fontSize.Stop();
    ReleaseDisplayRequest();
    // Sets only the state, not the heights and flags that Minimize would set; navigatedTo runs
    // Minimize in full on the next visit.
    SetTabState(RecipeDetailTabState::Minimized);
    ForgetLastTappedTab();
    m_fontSize.SetValue(NameFontSize);
}

void RecipeDetailTabController::recipeAreaTapped()
{
    if (m_interactive && TabState() != RecipeDetailTabState::Minimized) {
        Minimize();
    }
}

void RecipeDetailTabController::headerTapped(QObject *tappedItem)
{
    if (!m_interactive) {
        return;
    }
    // A null item gives index -1. The selection has already moved to the tapped tab, so telling a
    // second tap on the same tab from a first one takes the last tapped tab, not the selection.
    TapHeader(IndexOf(tappedItem), IndexOf(m_selectedItem.data()));
    SendTabVisit();
}

void RecipeDetailTabController::maximizeButtonClicked(bool checked)
{
    // `checked` is the button's state after the click, and the state entered writes the same value
    // back to maximizeButtonChecked.
    if (checked) {
        Maximize();
    } else {
        Open();
    }
}

// The result tells the caller whether the back request was used up here.
bool RecipeDetailTabController::restore()
{
    if (TabState() != RecipeDetailTabState::Maximized) {
        return false;
    }
    Open();
    return true;
}

void RecipeDetailTabController::directionsTopWheeled(qreal angleDeltaY)
{
    if (angleDeltaY < 0) {
        // Passes 11, just over the threshold of 10, since a delta equal to the threshold is
        // ignored. The handler's own checks still apply, so this opens the panel only from
        // Maximized with directions selected.
        OnManipulationUpdatedForTab(QPointF(0, SwipeThreshold + 1));
    }
}

void RecipeDetailTabController::OnManipulationStarted()
{
    m_wentBackThisSwipe = false;
}

void RecipeDetailTabController::OnManipulationUpdated(QPointF delta)
{
    if (!m_isOnPage || !m_interactive) {
        return;
    }
    if (std::abs(delta.y()) > SwipeThreshold) {
        if (TabState() == RecipeDetailTabState::Minimized && delta.y() < 0) {
            Open();
        } else if (TabState() == RecipeDetailTabState::Open && delta.y() > 0) {
            Minimize();
        }
    }
    // The state is read again after the vertical part: a delta of (15, -15) on a minimized panel
    // opens it and does not go back.
    if (std::abs(delta.x()) > SwipeThreshold && TabState() == RecipeDetailTabState::Minimized && delta.x() > 0) {
        GoBack();
    }
}

void RecipeDetailTabController::OnManipulationUpdatedForTab(QPointF delta)
{
    // Leaves m_interactive out on purpose: it is false while maximized, and checking it would
    // block the swipe that opens the panel again.
    if (!m_isOnPage || !DirectionsSelected() || std::abs(delta.y()) <= SwipeThreshold) {
        return;
    }
    if (TabState() != RecipeDetailTabState::Maximized && delta.y() < 0) {
        Maximize();
    } else if (TabState() == RecipeDetailTabState::Maximized && delta.y() > 0) {
        Open();
    }
}

// With a window of 700 and headers of 50, the panel's top and the recipe area's height both become
// 650, leaving just the headers in view.
void RecipeDetailTabController::Minimize()
{
    SetTabState(RecipeDetailTabState::Minimized);
    SetShowSelectionIndicator(false);
    SetInteractive(true);
    ApplyFontRule(false);
    const qreal rest = MeasuredWindowHeight() - MeasuredHeaderHeight();
    SetTabPanelY(rest);
    SetRecipeAreaHeight(rest);
    SetMaximizeButtonChecked(false);
    ReleaseDisplayRequest();
    SetShadeShown(false);
}

void RecipeDetailTabController::Open()
{
    SetTabState(RecipeDetailTabState::Open);
    SetInteractive(true);
    SetShowSelectionIndicator(true);
    ApplyFontRule(true);
    // Five sevenths of the window: at 700 the panel is 500 high and starts at 200, which is also
    // the recipe area's height. With headers of 50, each detail gets 450.
    const qreal panel = MeasuredWindowHeight() * WindowSplitRatio;
    SetTabPanelHeight(panel);
    Q_EMIT detailHeightsSet(qMax<qreal>(0, panel - MeasuredHeaderHeight()));
    SetTabPanelY(MeasuredWindowHeight() - panel);
    SetRecipeAreaHeight(MeasuredWindowHeight() - panel);
    SetMaximizeButtonChecked(false);
    ReleaseDisplayRequest();
    SetShadeShown(true);
}

void RecipeDetailTabController::Maximize()
{
    SetTabState(RecipeDetailTabState::Maximized);
    Q_EMIT categoryCloseRequested();
    SetInteractive(false);
    SetShowSelectionIndicator(false);
    // The panel is taller than the window by the headers, which the negative offset below pushes
    // out of view. With a window of 700 and headers of 50 it is 750 high at -50, so the directions
    // fill all 700.
    SetTabPanelHeight(MeasuredWindowHeight() + MeasuredHeaderHeight());
    Q_EMIT directionsNavBarVisibilitySet(true);
    Q_EMIT directionsHeightSet(qMax<qreal>(0, MeasuredWindowHeight()));
    SetTabPanelY(-MeasuredHeaderHeight());
    SetMaximizeButtonChecked(true);
    HoldDisplayRequest();
}

void RecipeDetailTabController::EnterCurrentState()
{
    // Maximized is handled here because Maximize belongs to this class and the base cannot call
    // it.
    if (TabState() == RecipeDetailTabState::Maximized) {
        Maximize();
    } else {
        TabPanelController::EnterCurrentState();
    }
}

void RecipeDetailTabController::ApplyFontRule(bool opening)
{
    // A page not laid out yet has no height to size the name for: it would take the smallest.
    if (WindowHeight() <= 0) {
        return;
    }
    if (const auto target = RecipeNameFontTarget(WindowHeight(), m_recipeName.size(), m_fontSize.Value(), opening)) {
        m_fontSize.AnimateTo(*target);
    }
}

// Creates the request on first use and keeps it for later, so releasing it does not destroy it.
void RecipeDetailTabController::HoldDisplayRequest()
{
    if (!m_displayRequest) {
        m_displayRequest = std::make_unique<Platform::DisplayRequest>();
    }
    // The request holds one inhibit however often the panel is maximized again.
    m_displayRequest->RequestActive();
    SetDisplayRequestActive(true);
}

void RecipeDetailTabController::ReleaseDisplayRequest()
{
    // Does nothing unless the request is held, so Minimize, Open and the life-cycle calls can all
    // call it freely, and the navigation bar is told to collapse only on leaving Maximized.
    if (!m_displayRequest || !m_displayRequestActive) {
        return;
    }
    m_displayRequest->RequestRelease();
    SetDisplayRequestActive(false);
    Q_EMIT directionsNavBarVisibilitySet(false);
}

bool RecipeDetailTabController::DirectionsSelected() const
{
    QObject *directions = ItemAt(directionsIndex);
    // The null check matters: with fewer than three items and nothing selected, both sides would
    // be null and compare equal.
    return directions && m_selectedItem == directions;
}

void RecipeDetailTabController::UpdateDirectionsSelected()
{
    // Compared with what was told last: a selected item that went away told nothing.
    if (const bool selected = DirectionsSelected(); selected != m_directionsSelected) {
        m_directionsSelected = selected;
        Q_EMIT directionsSelectedChanged();
    }
}

QObject *RecipeDetailTabController::ItemAt(qsizetype index) const
{
    // Checks only the upper bound, so the index must not be negative. An entry that holds no
    // QObject also gives null.
    return index < m_items.size() ? m_items.at(index).value<QObject *>() : nullptr;
}

int RecipeDetailTabController::IndexOf(const QObject *item) const
{
    // Without this, a null item would match the first entry that holds no object.
    if (!item) {
        return -1;
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).value<QObject *>() == item) {
            return int(i);
        }
    }
    return -1;
}

void RecipeDetailTabController::SendTabVisit()
{
    static const QHash<QString, QString> visits{
        {QStringLiteral("Ingredients"), QStringLiteral("Recipe Ingredients")},
        {QStringLiteral("Nutrition"), QStringLiteral("Recipe Nutrition")},
        {QStringLiteral("Directions"), QStringLiteral("Recipe Directions")},
    };
    if (!m_selectedItem) {
        return;
    }
    // An item without a `Name` property, or with a name not in the table, gives an empty string
    // and no visit is sent.
    const QString visit = visits.value(m_selectedItem->property("Name").toString());
    if (visit.isEmpty()) {
        return;
    }
    if (const auto analytics = lookUp<IAnalyticsService>()) {
        analytics->SendPageVisit(visit);
    }
}

void RecipeDetailTabController::GoBack()
{
    if (m_wentBackThisSwipe) {
        return;
    }
    const auto navigation = lookUp<Mvvm::NavigationService>();
    // The flag is set only when going back is possible; otherwise later updates of the same swipe
    // try again. OnManipulationStarted clears it.
    if (navigation && navigation->CanGoBack()) {
        // One swipe goes back once, however many of its updates are wide enough.
        m_wentBackThisSwipe = true;
        navigation->GoBack();
    }
}

void RecipeDetailTabController::SetRecipeAreaHeight(qreal height)
{
    // Keeps the height from going negative when the headers measure more than the window.
    height = qMax<qreal>(0, height);
    if (m_recipeAreaHeight != height) {
        m_recipeAreaHeight = height;
        Q_EMIT recipeAreaHeightChanged();
    }
    // Only once the first height has gone out, so that it is set at once.
    if (!m_recipeAreaHeightAnimated) {
        m_recipeAreaHeightAnimated = true;
        Q_EMIT recipeAreaHeightAnimatedChanged();
    }
}

void RecipeDetailTabController::SetInteractive(bool interactive)
{
    if (m_interactive != interactive) {
        m_interactive = interactive;
        Q_EMIT interactiveChanged();
    }
}

void RecipeDetailTabController::SetShowSelectionIndicator(bool show)
{
    if (m_showSelectionIndicator != show) {
        m_showSelectionIndicator = show;
        Q_EMIT showSelectionIndicatorChanged();
    }
}

void RecipeDetailTabController::SetMaximizeButtonChecked(bool checked)
{
    if (m_maximizeButtonChecked != checked) {
        m_maximizeButtonChecked = checked;
        Q_EMIT maximizeButtonCheckedChanged();
    }
}

void RecipeDetailTabController::SetShadeShown(bool shown)
{
    if (m_shadeShown != shown) {
        m_shadeShown = shown;
        Q_EMIT shadeShownChanged();
    }
}

// This flag is both the value of keepsScreenOn and the test ReleaseDisplayRequest relies on, so it
// must change together with the request itself.
void RecipeDetailTabController::SetDisplayRequestActive(bool active)
{
    if (m_displayRequestActive != active) {
        m_displayRequestActive = active;
        Q_EMIT keepsScreenOnChanged();
    }
}

} // namespace Orzola::Views
