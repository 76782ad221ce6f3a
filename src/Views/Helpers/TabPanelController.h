#pragma once

#include "Settings/Enumerations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Orzola::Views {

/// A tab panel that sits minimized at the bottom of its page (only its headers show) and slides
/// up open. A tap on a header opens it; while open, a tap on the header shown before minimizes
/// it and a tap on another only switches the tab. Open, the panel's top is `openTop` below the
/// page's top. The page feeds it its height, the headers' height and the tab count, calls
/// loaded() once it has a height and sizeChanged() on every later change, and binds the panel's
/// offset from the top and its height to the targets here.
class TabPanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // What the page tells.
    Q_PROPERTY(qreal windowHeight READ WindowHeight WRITE SetWindowHeight NOTIFY windowHeightChanged FINAL)
    Q_PROPERTY(qreal headerHeight READ HeaderHeight WRITE SetHeaderHeight NOTIFY headerHeightChanged FINAL)
    Q_PROPERTY(qreal openTop READ OpenTop WRITE SetOpenTop NOTIFY openTopChanged FINAL)
    Q_PROPERTY(int tabCount READ TabCount WRITE SetTabCount NOTIFY tabCountChanged FINAL)

    // What the page shows.
    Q_PROPERTY(Orzola::Enumerations::RecipeDetailTabState tabState READ TabState NOTIFY tabStateChanged FINAL)
    Q_PROPERTY(qreal tabPanelY READ TabPanelY NOTIFY tabPanelYChanged FINAL)
    Q_PROPERTY(qreal tabPanelHeight READ TabPanelHeight NOTIFY tabPanelHeightChanged FINAL)
    /// True from loaded() on: the panel has been placed once, later moves may slide.
    Q_PROPERTY(bool pageLoaded READ PageLoaded NOTIFY pageLoadedChanged FINAL)

public:
    explicit TabPanelController(QObject *parent = nullptr);

    qreal WindowHeight() const { return m_windowHeight; }
    void SetWindowHeight(qreal height);
    qreal HeaderHeight() const { return m_headerHeight; }
    void SetHeaderHeight(qreal height);
    qreal OpenTop() const { return m_openTop; }
    void SetOpenTop(qreal top);
    int TabCount() const { return m_tabCount; }
    void SetTabCount(int count);

    RecipeDetailTabState TabState() const { return m_tabState; }
    qreal TabPanelY() const { return m_tabPanelY; }
    qreal TabPanelHeight() const { return m_tabPanelHeight; }
    bool PageLoaded() const { return m_pageLoaded; }

    /// The page has its height: measures and places the panel minimized.
    Q_INVOKABLE void loaded();
    /// Measures again once loaded; a new height places the panel again in its state.
    Q_INVOKABLE void sizeChanged();
    /// `index` is the header tapped, which the tab control has already selected.
    Q_INVOKABLE void headerTappedAt(int index);
    Q_INVOKABLE void minimize();

Q_SIGNALS:
    void windowHeightChanged();
    void headerHeightChanged();
    void openTopChanged();
    void tabCountChanged();
    void tabStateChanged();
    void tabPanelYChanged();
    void tabPanelHeightChanged();
    void pageLoadedChanged();

protected:
    virtual void Minimize();
    virtual void Open();
    virtual void EnterCurrentState();

    /// The tap rule: `tapped` is the header tapped (-1 for none), `selected` the tab selected
    /// after the tap (-1 for none).
    void TapHeader(int tapped, int selected);
    /// The next tap counts as the first one.
    void ForgetLastTappedTab() { m_lastTappedTab = -1; }
    /// False when the window height is the one measured last, unless `force`.
    bool UpdateHeights(bool force);
    /// H and h of the last measurement: the layout follows them, not the live values.
    qreal MeasuredWindowHeight() const { return m_measuredWindowHeight; }
    qreal MeasuredHeaderHeight() const { return m_measuredHeaderHeight; }

    void SetTabState(RecipeDetailTabState state);
    void SetTabPanelY(qreal y);
    void SetTabPanelHeight(qreal height);
    void SetPageLoaded(bool loaded);

private:
    qreal m_windowHeight = 0;
    qreal m_headerHeight = 0;
    qreal m_openTop = 0;
    int m_tabCount = 0;

    RecipeDetailTabState m_tabState = RecipeDetailTabState::Minimized;
    int m_lastTappedTab = -1;
    qreal m_measuredWindowHeight = 0;
    qreal m_measuredHeaderHeight = 0;
    std::optional<qreal> m_savedWindowHeight;
    bool m_pageLoaded = false;

    qreal m_tabPanelY = 0;
    qreal m_tabPanelHeight = 0;
};

} // namespace Orzola::Views
