import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The home feed: the refresh bar, the welcome message of a new installation and the grid of
// recommended recipes, with the simmering pot while the first ones are on their way.
Page {
    id: page

    required property HomeViewModel viewModel
    readonly property PaginatedRecipeListViewModel recipeList: viewModel.RecipeListViewModel
    readonly property RefreshViewModel refreshState: viewModel.RefreshViewModel
    property real lastGridWidth: -1

    Frame.title: "Home"
    // The grid's keys open and Zof the tile its ring shows; the refresh bar and the welcome card
    // come before it.
    Frame.initialFocus: grid
    // F5 and Ctrl+R: what a tap on the refresh bar does, also while the bar is hidden, for the
    // sign-in now current.
    Frame.onReloadRequested: page.viewModel.Reload()
    Frame.cacheMode: Frame.Required
    Frame.contentReady: grid.count > 0 || emptyState.visible
    // Back on the kept page the window may have another width than when it was left.
    Frame.onNavigatedTo: mode => {
        if (mode === Frame.Back)
            page.viewModel.RecipeListSizeChanged(-1, grid.width);
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The bar slides out from behind the page's top edge.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: refreshBar.visible ? refreshBar.implicitHeight : 0
            clip: true
            z: 2

            RefreshBar {
                id: refreshBar

                objectName: "refreshBar"
                width: parent.width
                height: implicitHeight
                isVisible: page.refreshState.IsVisible
                isLoading: page.refreshState.IsLoading
                text: page.refreshState.DisplayText
                onRefreshed: page.viewModel.RefreshRecipeList()
            }
        }

        // Built only when shown: past the first start a cook never sees it.
        Loader {
            objectName: "welcomeMessage"
            active: page.viewModel.IsNewApp
            visible: active
            Layout.fillWidth: true
            // As wide as the tiles under it.
            Layout.maximumWidth: Math.max(grid.width - 2 * Theme.spacingSmall, 320)
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingLarge
            Layout.leftMargin: Theme.spacing
            Layout.rightMargin: Theme.spacing

            // Its reads of page stay interpreted: they compile only in a bound component, which 6.4's Loader refuses to make here.
            sourceComponent: Pane {
                padding: Theme.spacingLarge
                Material.elevation: 1

                background: Rectangle {
                    color: Theme.surface
                    radius: Theme.cornerRadius
                    border.color: Theme.divider
                }

                RowLayout {
                    anchors.fill: parent
                    spacing: Theme.spacingLarge

                    Image {
                        source: Theme.assets + "orzola.svg"
                        asynchronous: true
                        sourceSize.width: 48
                        sourceSize.height: 48
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        Layout.alignment: Qt.AlignTop
                        Accessible.ignored: true
                    }

                    ColumnLayout {
                        spacing: Theme.spacingSmall
                        Layout.fillWidth: true

                        Label {
                            text: "Welcome to Orzola!"
                            color: Theme.foreground
                            font.pixelSize: page.width < Theme.narrowBelow ? Theme.fontSubtitle + 2 : Theme.fontTitle
                            font.bold: true
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }

                        Label {
                            text: "These recipes are picked for you. Zof the ones you like, and every Zof makes your next suggestions better."
                            color: Theme.secondaryForeground
                            font.pixelSize: Theme.fontBody
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }

                    IconButton {
                        objectName: "closeWelcomeMessage"
                        Layout.alignment: Qt.AlignTop
                        Accessible.name: "Close the welcome message"
                        onClicked: page.viewModel.CloseWelcomeMessage()

                        iconName: "close"
                        iconColor: Theme.secondaryForeground
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            RecipeListView {
                id: grid

                objectName: "recipeGrid"
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.topMargin: Theme.spacing
                anchors.horizontalCenter: parent.horizontalCenter
                // The list's tile size, or the default while no window could be measured.
                readonly property real baseTile: page.recipeList.RecipeItemSize > 0 ? page.recipeList.RecipeItemSize : 300
                // Whole tiles across, centred; a column that nearly fits narrows the tiles a little.
                // The columns follow the page, not the recipes: the rows are cut before the first
                // is made, and a short list fills the first row's first columns.
                readonly property real available: Math.max(1, parent.width - 2 * Theme.spacing)

                columns: Math.max(1, Math.floor((available + baseTile / 4) / baseTile))
                width: Math.min(columns, Math.max(1, count)) * itemSize
                itemSize: Math.max(1, Math.min(baseTile, available / columns))
                model: page.recipeList.Recipes
                isBusy: page.recipeList.IsLoadingMoreRecipes
                zoffViewModel: page.viewModel.ZoffViewModel
                // Interpreted: 6.4 compiles no function value (arrow function or closure).
                dragContent: item => page.viewModel.RecipeListDragItemsStarting([item])
                onScrollChanged: args => page.viewModel.RecipeListScrolled(args.ScrollDirection)
                onItemClicked: item => page.viewModel.NavigateToRecipeDetails(item)
            }

            // Tiles follow the width of the window.
            onWidthChanged: {
                page.viewModel.RecipeListSizeChanged(page.lastGridWidth, width);
                page.lastGridWidth = width;
            }

            ColumnLayout {
                objectName: "potAnimation"
                anchors.centerIn: parent
                visible: page.viewModel.IsPotAnimationVisible && grid.count === 0
                spacing: Theme.spacingLarge

                PotAnimation {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 160
                    Layout.preferredHeight: 160
                }

                Label {
                    text: "Cooking up your recipes…"
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontSubtitle
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            EmptyState {
                id: emptyState

                objectName: "emptyState"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
                visible: !page.viewModel.IsPotAnimationVisible && grid.count === 0
                icon: "restaurant"
                text: "No recipes to show yet. Tap the bar above, or come back in a moment, for fresh ideas."
            }
        }
    }
}
