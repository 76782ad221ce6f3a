import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The recipe screen: the recipe (picture, name, source, Zofs) above a sliding panel of its
// ingredients, nutrition and directions. The panel's states, gestures and the name's size
// come from the tab controller; the page places the parts and wires them to it and to the
// view model.
Page {
    id: page

    required property RecipeDetailViewModel viewModel

    readonly property RecipeViewModel recipe: viewModel.Recipe
    readonly property int slideDuration: 250
    readonly property bool wide: width >= Theme.narrowBelow
    readonly property bool categoryOpen: viewModel.CurrentState === "CategoryOpen"
    readonly property bool panelMinimized: tabController.tabState === Enumerations.Minimized
    readonly property bool panelMaximized: tabController.tabState === Enumerations.Maximized

    Frame.title: recipe ? recipe.Name : ""
    // The collections button opens a panel; the Zof toggle before it un-saves the recipe.
    Frame.initialFocus: recipeArea.categorizeButton
    Frame.cacheMode: Frame.Required
    Frame.onBackRequested: event => event.accepted = page.closeInnermostPanel()
    Frame.onReloadRequested: page.viewModel.Reload()
    // The page is kept between visits: every visit loads it into the window again and every
    // leave unloads it.
    Frame.onNavigatedTo: {
        tabController.navigatedTo();
        if (page.recipe && !page.recipe.IsZoffed) {
            collectionSelection.clear();
        }
        tabController.loaded();
    }
    Frame.onNavigatingFrom: {
        tabController.navigatingFrom();
        tabController.unloaded();
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    Component.onDestruction: tabController.unloaded()

    // Back closes the collections panel first, then gives a maximized panel its normal size.
    function closeInnermostPanel(): bool {
        if (page.categoryOpen) {
            page.viewModel.CurrentState = "CategoryClosed";
            return true;
        }
        return tabController.restore();
    }

    RecipeDetailTabController {
        id: tabController

        windowHeight: page.height
        headerHeight: tabPanel.headerHeight
        recipeName: page.recipe ? page.recipe.Name : ""
        items: page.viewModel.RecipeDetails
        selectedItem: tabPanel.selectedItem
        recipeArea: recipeArea
        tabPanel: tabPanel
        directionsTop: maximizedStrip.gestureArea

        // Measured once the controller has the new height, not when the page's changes.
        onWindowHeightChanged: sizeChanged()
        onDetailHeightsSet: height => {
            const details = page.viewModel.RecipeDetails;
            for (let i = 0; i < details.length; ++i) {
                details[i].UIHeight = height;
            }
        }
        onDirectionsHeightSet: height => {
            if (page.recipe) {
                page.recipe.RecipeDirectionsViewModel.UIHeight = height;
            }
        }
        onDirectionsNavBarVisibilitySet: visible => {
            if (page.recipe) {
                page.recipe.RecipeDirectionsViewModel.NavBarVisibility = visible;
            }
        }
        onCategoryCloseRequested: page.viewModel.CurrentState = "CategoryClosed"
    }

    CollectionSelection {
        id: collectionSelection

        recipe: page.recipe
        collections: page.viewModel.Collections
        writing: page.viewModel.CollectionsInWriting
    }

    MessageBridge {
        onCollectionsLoaded: collectionSelection.selectRecipeCollections()
        onCollectionsClear: collectionSelection.clear()
    }

    // The recipe area; the panel slides over its lower part.
    RecipeArea {
        id: recipeArea

        objectName: "RecipeContainer"
        anchors.left: parent.left
        anchors.right: parent.right
        y: 0
        height: tabController.recipeAreaHeight
        viewModel: page.viewModel
        controller: tabController
        slideDuration: page.slideDuration
        covered: page.categoryOpen
        // Narrow, the open collections panel lies over all of it.
        enabled: page.wide || !page.categoryOpen
    }

    // The tab panel: its top sits at the top of the page, so its offset is its distance from it.
    RecipeTabPanel {
        id: tabPanel

        objectName: "TabContainer"
        anchors.left: parent.left
        anchors.right: parent.right
        // Maximized, the strip with the way back takes the top of the window.
        y: tabController.tabPanelY + (page.panelMaximized ? maximizedStrip.height : 0)
        height: tabController.tabPanelHeight - (page.panelMaximized ? maximizedStrip.height : 0)
        visible: !!page.recipe
        viewModel: page.viewModel
        controller: tabController
        wide: page.wide
        minimized: page.panelMinimized
        slideDuration: page.slideDuration
        restoreButton: maximizedStrip.restoreButton
        covered: page.categoryOpen
    }

    RecipeMaximizedStrip {
        id: maximizedStrip

        objectName: "directionsTop"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: page.panelMaximized && tabPanel.visible
        z: 1
        controller: tabController
        // Restored, the keyboard goes back to the toggle that maximized.
        Frame.opener: tabPanel.maximizeButton
    }

    RecipeCollectionsPanel {
        objectName: "categoryPanel"
        anchors.right: parent.right
        anchors.top: parent.top
        width: page.wide ? 360 : page.width
        height: Math.max(0, Math.min(page.height, tabController.tabPanelY + tabPanel.headerHeight))
        z: 2
        viewModel: page.viewModel
        selection: collectionSelection
        open: page.categoryOpen
        slideDuration: page.slideDuration
        Frame.opener: recipeArea.categorizeButton
    }

    // Waiting for a recipe opened by its identifier; an empty state when there is none.
    BusyIndicator {
        anchors.centerIn: parent
        running: !page.recipe && !page.viewModel.IsNoRecipeVisible
        visible: running
    }

    // The empty state covers the placeholder picture, whose colours its texts would vanish in.
    Rectangle {
        objectName: "noRecipe"
        anchors.fill: parent
        visible: !page.recipe && page.viewModel.IsNoRecipeVisible
        color: Theme.pageBackground
        z: 3
    }

    EmptyState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
        visible: !page.recipe && page.viewModel.IsNoRecipeVisible
        z: 4
        icon: "restaurant_menu"
        text: page.viewModel.IsRecipeUnavailable ? "This recipe is not available any more." : "This recipe cannot be shown."

        Button {
            objectName: "noRecipeBackButton"
            text: "Back"
            flat: true
            highlighted: true
            Layout.alignment: Qt.AlignHCenter
            onClicked: page.viewModel.NavigateBack()

            FocusRing {
            }
        }
    }
}
