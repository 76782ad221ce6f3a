import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The search screen: the results under the search bar, and the filters over them while the
// view model's state is "FilterOpen".
Item {
    id: page

    required property SearchViewModel viewModel
    readonly property PaginatedRecipeListViewModel recipeListViewModel: viewModel.RecipeListViewModel
    // True while the filters show an option panel.
    property alias isFilterOptionPnlOpen: filterPanel.isFilterOptionPnlOpen

    objectName: "searchPage"
    Frame.title: "Search"
    Frame.cacheMode: Frame.Required
    // Whatever brought the user here, typing goes to the search box.
    Frame.initialFocus: header.searchField
    Frame.onSearchRequested: header.focusSearchBox(Qt.ShortcutFocusReason)
    Frame.onReloadRequested: page.viewModel.Reload()
    Frame.onBackRequested: event => event.accepted = page.closeInnermostPanel()
    // "FilterOpen" or "FilterClosed"; the filter panel's own states show it.
    state: viewModel.CurrentState === "FilterOpen" ? "FilterOpen" : "FilterClosed"

    Frame.onNavigatedTo: mode => {
        // The window may have changed while the kept page was away.
        if (mode === Frame.Back) {
            page.viewModel.RecipeListSizeChanged();
        }
        bridge.active = true;
    }
    Frame.onNavigatingFrom: bridge.active = false

    // Back closes an option panel first, then the filters.
    function closeInnermostPanel(): bool {
        if (!filterPanel.open) {
            return false;
        }
        if (filterPanel.isFilterOptionPnlOpen) {
            filterPanel.hideFilterOptionPnl();
        } else {
            bridge.publish("FilterPanelCloseMessage");
        }
        return true;
    }

    MessageBridge {
        id: bridge

        active: false
        onFilterClear: message => filterPanel.clearSelections(message.Filter)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    PageHeader {
        id: header

        objectName: "pageHeader"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        isSearchVisible: true
        title: "Search"
        z: 2
    }

    Item {
        id: body

        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        RecipeListView {
            id: recipeList

            objectName: "RecipeList"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: Theme.spacing
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !page.viewModel.IsWelcomeVisible && !page.viewModel.IsNoResultsVisible && !page.viewModel.IsSearchFailed
            // Whole tiles across, centred.
            width: Math.max(1, Math.min(Math.floor(parent.width / itemSize), Math.max(1, count))) * itemSize
            itemSize: Math.max(1, Math.min(page.recipeListViewModel.RecipeItemSize > 0 ? page.recipeListViewModel.RecipeItemSize : 300, parent.width))
            model: page.recipeListViewModel.Recipes
            isBusy: page.recipeListViewModel.IsLoadingMoreRecipes
            zoffViewModel: page.viewModel.ZoffViewModel
            // Under the filter panel's shade the tiles take no keys.
            enabled: !filterPanel.open
            dragContent: item => page.viewModel.RecipeListDragItemsStarting([item])
            onItemClicked: item => page.viewModel.NavigateToRecipeDetails(item)
        }

        // Tiles follow the width of the window.
        onWidthChanged: page.viewModel.RecipeListSizeChanged()

        // Before any search, and after the search is cleared.
        EmptyState {
            objectName: "welcome"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
            visible: page.viewModel.IsWelcomeVisible && !page.viewModel.IsPotAnimationVisible
            icon: "search"
            title: "Find your next recipe"
            text: "Search by dish or ingredient, then narrow the results with the filters."
        }

        EmptyState {
            objectName: "noResults"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
            visible: page.viewModel.IsNoResultsVisible && !page.viewModel.IsPotAnimationVisible
            icon: "search_off"
            title: "No recipes found"
            text: "Nothing matches this search. Try other words or fewer filters."
        }

        EmptyState {
            objectName: "searchFailed"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
            visible: page.viewModel.IsSearchFailed && !page.viewModel.IsPotAnimationVisible
            enabled: !filterPanel.open
            icon: "cloud_off"
            title: "The search could not be made"
            text: "Orzola's kitchen did not answer this search. Check your connection, then try again."

            Button {
                objectName: "retrySearch"
                text: "Try again"
                highlighted: true
                Layout.alignment: Qt.AlignHCenter
                onClicked: {
                    // The keyboard waits in the box after the query: a key adds to it, none
                    // replaces it, and Space on the results would Zof a recipe.
                    header.placeCaretInSearchBox();
                    page.viewModel.RetrySearch();
                }

                FocusRing {
                }
            }
        }

        ColumnLayout {
            objectName: "potAnimation"
            anchors.centerIn: parent
            visible: page.viewModel.IsPotAnimationVisible && recipeList.count === 0
            spacing: Theme.spacingLarge

            PotAnimation {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 160
                Layout.preferredHeight: 160
            }

            Label {
                text: "Looking for recipes…"
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSubtitle
                Layout.alignment: Qt.AlignHCenter
            }
        }

        SearchFilterPanel {
            id: filterPanel

            anchors.fill: parent
            viewModel: page.viewModel
            open: page.state === "FilterOpen"
            Frame.opener: header.filterButton
            onCloseRequested: bridge.publish("FilterPanelCloseMessage")
        }
    }
}
