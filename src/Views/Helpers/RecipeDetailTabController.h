#pragma once

#include "Views/Helpers/FontSizeStepper.h"
#include "Views/Helpers/TabPanelController.h"
#include "Views/Manipulations/ManipulationInputProcessor.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace Orzola::Platform {
class DisplayRequest;
}

namespace Orzola::Views {

/// The recipe page's tab panel: Minimized (only the headers at the bottom), Open (the lower
/// five sevenths) or Maximized (the whole window, headers above the top edge). The sizes and the
/// header taps follow the plain tab panel's rules. The page feeds
/// it sizes, taps, clicks, its two gesture areas and its life-cycle, and binds its elements to
/// the targets here: the panel's offset from the top and height, the recipe area's height,
/// hit-testing, the selection indicator, the maximize button, the shade and the recipe name's
/// font size. While maximized the screen is kept on.
class RecipeDetailTabController : public Orzola::Views::TabPanelController
{
    Q_OBJECT
    QML_ELEMENT

    // What the page tells.
    Q_PROPERTY(QString recipeName READ RecipeName WRITE SetRecipeName NOTIFY recipeNameChanged FINAL)
    /// The tab items in order: ingredients, nutrition, directions.
    Q_PROPERTY(QVariantList items READ Items WRITE SetItems NOTIFY itemsChanged FINAL)
    Q_PROPERTY(QObject *selectedItem READ SelectedItem WRITE SetSelectedItem NOTIFY selectedItemChanged FINAL)
    Q_PROPERTY(Orzola::Views::ManipulationInputProcessor *recipeArea READ RecipeArea WRITE SetRecipeArea NOTIFY
                   recipeAreaChanged FINAL)
    Q_PROPERTY(Orzola::Views::ManipulationInputProcessor *tabPanel READ TabPanel WRITE SetTabPanel NOTIFY
                   tabPanelChanged FINAL)
    /// The strip at the top of the maximized directions: its drags count as the tab panel's.
    Q_PROPERTY(Orzola::Views::ManipulationInputProcessor *directionsTop READ DirectionsTop WRITE SetDirectionsTop NOTIFY
                   directionsTopChanged FINAL)

    // What the page shows.
    Q_PROPERTY(qreal recipeAreaHeight READ RecipeAreaHeight NOTIFY recipeAreaHeightChanged FINAL)
    /// False until the recipe area has had a height: the first one is set at once.
    Q_PROPERTY(bool recipeAreaHeightAnimated READ RecipeAreaHeightAnimated NOTIFY recipeAreaHeightAnimatedChanged FINAL)
    /// The tab headers and the recipe area take taps and gestures.
    Q_PROPERTY(bool interactive READ Interactive NOTIFY interactiveChanged FINAL)
    Q_PROPERTY(bool showSelectionIndicator READ ShowSelectionIndicator NOTIFY showSelectionIndicatorChanged FINAL)
    Q_PROPERTY(bool maximizeButtonChecked READ MaximizeButtonChecked NOTIFY maximizeButtonCheckedChanged FINAL)
    Q_PROPERTY(bool shadeShown READ ShadeShown NOTIFY shadeShownChanged FINAL)
    Q_PROPERTY(qreal recipeNameFontSize READ RecipeNameFontSize NOTIFY recipeNameFontSizeChanged FINAL)
    Q_PROPERTY(bool keepsScreenOn READ KeepsScreenOn NOTIFY keepsScreenOnChanged FINAL)
    /// The directions tab is shown: only there do swipes and the wheel over the tab panel (and
    /// the strip at its top) maximize or restore it.
    Q_PROPERTY(bool directionsSelected READ IsDirectionsSelected NOTIFY directionsSelectedChanged FINAL)

public:
    static constexpr qreal WindowSplitRatio = 0.7142857142857143;
    static constexpr qreal SwipeThreshold = 10.0;
    static constexpr int FontMinimum = 13;
    static constexpr int FontMinimumWindowHeight = 362;
    static constexpr qreal NameFontSize = 28;

    explicit RecipeDetailTabController(QObject *parent = nullptr);
    ~RecipeDetailTabController() override;

    /// The recipe name's target size on opening (or else minimizing) the panel; none for no change.
    static std::optional<qreal> RecipeNameFontTarget(qreal windowHeight, qsizetype nameLength, qreal currentSize,
                                                     bool opening);

    QString RecipeName() const { return m_recipeName; }
    void SetRecipeName(const QString &name);
    QVariantList Items() const { return m_items; }
    void SetItems(const QVariantList &items);
    QObject *SelectedItem() const { return m_selectedItem; }
    void SetSelectedItem(QObject *item);
    ManipulationInputProcessor *RecipeArea() const { return m_recipeArea; }
    void SetRecipeArea(ManipulationInputProcessor *processor);
    ManipulationInputProcessor *TabPanel() const { return m_tabPanel; }
    void SetTabPanel(ManipulationInputProcessor *processor);
    ManipulationInputProcessor *DirectionsTop() const { return m_directionsTop; }
    void SetDirectionsTop(ManipulationInputProcessor *processor);

    qreal RecipeAreaHeight() const { return m_recipeAreaHeight; }
    bool RecipeAreaHeightAnimated() const { return m_recipeAreaHeightAnimated; }
    bool Interactive() const { return m_interactive; }
    bool ShowSelectionIndicator() const { return m_showSelectionIndicator; }
    bool MaximizeButtonChecked() const { return m_maximizeButtonChecked; }
    bool ShadeShown() const { return m_shadeShown; }
    qreal RecipeNameFontSize() const { return m_fontSize.Value(); }
    bool KeepsScreenOn() const { return m_displayRequestActive; }
    bool IsDirectionsSelected() const { return m_directionsSelected; }

    // The page's life-cycle.
    Q_INVOKABLE void navigatedTo();
    /// The tab items changed; measures again while the headers have not been measured.
    Q_INVOKABLE void tabItemsChanged();
    Q_INVOKABLE void navigatingFrom();
    Q_INVOKABLE void unloaded();

    // Taps and clicks; the recipe area and the headers take none while not interactive.
    Q_INVOKABLE void recipeAreaTapped();
    /// `tappedItem` is the item whose header was tapped (null when the tap hit no header); the
    /// tab control has already selected it.
    Q_INVOKABLE void headerTapped(QObject *tappedItem);
    Q_INVOKABLE void maximizeButtonClicked(bool checked);
    /// Back while maximized: the panel opens again; false in every other state.
    Q_INVOKABLE bool restore();
    /// The mouse wheel over the top of the maximized directions: turned towards the user
    /// (`angleDeltaY` < 0) it is the downward swipe that opens the panel again.
    Q_INVOKABLE void directionsTopWheeled(qreal angleDeltaY);

public Q_SLOTS:
    void OnManipulationStarted();
    void OnManipulationUpdated(QPointF delta);
    void OnManipulationUpdatedForTab(QPointF delta);

Q_SIGNALS:
    void recipeNameChanged();
    void itemsChanged();
    void selectedItemChanged();
    void recipeAreaChanged();
    void tabPanelChanged();
    void directionsTopChanged();
    void recipeAreaHeightChanged();
    void recipeAreaHeightAnimatedChanged();
    void interactiveChanged();
    void showSelectionIndicatorChanged();
    void maximizeButtonCheckedChanged();
    void shadeShownChanged();
    void recipeNameFontSizeChanged();
    void keepsScreenOnChanged();
    void directionsSelectedChanged();

    /// Every detail's height (opening).
    void detailHeightsSet(qreal height);
    /// The directions detail's height (maximizing).
    void directionsHeightSet(qreal height);
    /// The directions detail's navigation bar shows (maximizing) or collapses (leaving it).
    void directionsNavBarVisibilitySet(bool visible);
    /// The collections panel closes (maximizing).
    void categoryCloseRequested();

protected:
    void Minimize() override;
    void Open() override;
    void EnterCurrentState() override;

private:
    void Maximize();
    void ApplyFontRule(bool opening);
    void HoldDisplayRequest();
    void ReleaseDisplayRequest();
    bool DirectionsSelected() const;
    void UpdateDirectionsSelected();
    QObject *ItemAt(qsizetype index) const;
    int IndexOf(const QObject *item) const;
    void SendTabVisit();
    void GoBack();

    void SetRecipeAreaHeight(qreal height);
    void SetInteractive(bool interactive);
    void SetShowSelectionIndicator(bool show);
    void SetMaximizeButtonChecked(bool checked);
    void SetShadeShown(bool shown);
    void SetDisplayRequestActive(bool active);

    QString m_recipeName;
    QVariantList m_items;
    QPointer<QObject> m_selectedItem;
    QPointer<ManipulationInputProcessor> m_recipeArea;
    QPointer<ManipulationInputProcessor> m_tabPanel;
    QPointer<ManipulationInputProcessor> m_directionsTop;

    bool m_isOnPage = true;
    bool m_wentBackThisSwipe = false;

    qreal m_recipeAreaHeight = 0;
    bool m_recipeAreaHeightAnimated = false;
    bool m_interactive = true;
    bool m_showSelectionIndicator = false;
    bool m_maximizeButtonChecked = false;
    bool m_shadeShown = false;
    FontSizeStepper m_fontSize{NameFontSize};
    std::unique_ptr<Platform::DisplayRequest> m_displayRequest;
    bool m_displayRequestActive = false;
    bool m_directionsSelected = false;
};

} // namespace Orzola::Views
