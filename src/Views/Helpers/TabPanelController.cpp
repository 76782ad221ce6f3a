/*
 * Turns the page's measurements and the header taps into a target offset and height for the panel.
 * The setters of the inputs only store and notify; loaded() and sizeChanged() copy the window and
 * header heights into measured values, and Minimize() and Open() compute the layout from those.
 * sizeChanged() does nothing until loaded() has run. Setters compare before they signal, so an
 * unchanged value wakes no binding.
 */
#include "Views/Helpers/TabPanelController.h"

namespace Orzola::Views {

TabPanelController::TabPanelController(QObject *parent)
    : QObject(parent)
{
}

void TabPanelController::SetWindowHeight(qreal height)
{
    if (m_windowHeight != height) {
        m_windowHeight = height;
        Q_EMIT windowHeightChanged();
    }
}

void TabPanelController::SetHeaderHeight(qreal height)
{
    if (m_headerHeight != height) {
        m_headerHeight = height;
        Q_EMIT headerHeightChanged();
    }
}

void TabPanelController::SetOpenTop(qreal top)
{
    if (m_openTop != top) {
        m_openTop = top;
        Q_EMIT openTopChanged();
    }
}

void TabPanelController::SetTabCount(int count)
{
    if (m_tabCount != count) {
        m_tabCount = count;
        Q_EMIT tabCountChanged();
    }
}

void TabPanelController::loaded()
{
    // Forced, so the measurement is taken whatever was saved before. The loaded flag is set last:
    // a slide that depends on it does not run for the first placement.
    UpdateHeights(true);
    Minimize();
    SetPageLoaded(true);
}

void TabPanelController::sizeChanged()
{
    if (m_pageLoaded && UpdateHeights(false)) {
        EnterCurrentState();
    }
}

void TabPanelController::headerTappedAt(int index)
{
    TapHeader(index, index);
}

void TabPanelController::minimize()
{
    Minimize();
}

void TabPanelController::TapHeader(int tapped, int selected)
{
    // Before the first tap, tab 0 counts as the one shown, so tapping header 0 of a panel that is
    // already open minimizes it.
    if (m_lastTappedTab < 0) {
        m_lastTappedTab = m_tabCount > 0 ? 0 : -1;
    }
    if (m_tabState == RecipeDetailTabState::Minimized) {
        Open();
    } else if (tapped >= 0 && tapped == m_lastTappedTab) {
        Minimize();
    }
    // Stored on each tap, also when the panel opens. With the panel open and tab 0 last, a tap on
    // 1 leaves it open and stores 1; a second tap on 1 minimizes it.
    m_lastTappedTab = selected;
}

void TabPanelController::Minimize()
{
    SetTabState(RecipeDetailTabState::Minimized);
    // The panel keeps its open height below the edge: nothing inside it lays out again.
    SetTabPanelHeight(m_measuredWindowHeight - m_openTop);
    // With a window of 800, headers of 50 and an open top of 200, y is 750 and the height 600, so
    // 50 show. Open() keeps the 600 and moves y to 200.
    SetTabPanelY(m_measuredWindowHeight - m_measuredHeaderHeight);
}

void TabPanelController::Open()
{
    SetTabState(RecipeDetailTabState::Open);
    SetTabPanelHeight(m_measuredWindowHeight - m_openTop);
    SetTabPanelY(m_openTop);
}

void TabPanelController::EnterCurrentState()
{
    if (m_tabState == RecipeDetailTabState::Minimized) {
        Minimize();
    } else {
        Open();
    }
}

bool TabPanelController::UpdateHeights(bool force)
{
    if (!force && m_savedWindowHeight == m_windowHeight) {
        return false;
    }
    m_savedWindowHeight = m_windowHeight;
    m_measuredWindowHeight = m_windowHeight;
    m_measuredHeaderHeight = m_headerHeight;
    return true;
}

void TabPanelController::SetTabState(RecipeDetailTabState state)
{
    if (m_tabState != state) {
        m_tabState = state;
        Q_EMIT tabStateChanged();
    }
}

void TabPanelController::SetTabPanelY(qreal y)
{
    if (m_tabPanelY != y) {
        m_tabPanelY = y;
        Q_EMIT tabPanelYChanged();
    }
}

void TabPanelController::SetTabPanelHeight(qreal height)
{
    // A window smaller than the headers would give a negative height.
    height = qMax<qreal>(0, height);
    if (m_tabPanelHeight != height) {
        m_tabPanelHeight = height;
        Q_EMIT tabPanelHeightChanged();
    }
}

void TabPanelController::SetPageLoaded(bool loaded)
{
    if (m_pageLoaded != loaded) {
        m_pageLoaded = loaded;
        Q_EMIT pageLoadedChanged();
    }
}

} // namespace Orzola::Views
