import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The recipes of one saved-recipe collection in a grid that loads as it scrolls. The frame
// keeps the page, so a return from a recipe finds the grid where it was.
Item {
    id: page

    required property MyZofsViewModel viewModel

    readonly property bool narrow: width < Theme.narrowBelow
    readonly property int margin: narrow ? Theme.spacingLarge : Theme.spacingExtraLarge
    readonly property PaginatedRecipeListViewModel recipeList: viewModel.RecipeListViewModel
    property real lastGridWidth: -1

    Frame.title: viewModel.PageTitle
    Frame.cacheMode: Frame.Required
    Frame.contentReady: recipeGrid.count > 0 || emptyState.visible
    Frame.onReloadRequested: page.viewModel.Reload()
    // Sharing opens a sheet, once the recipes are in; Space on the grid would un-Zof one.
    Frame.initialFocus: shareButton
    // Back on the kept page the window may have another width than when it was left.
    Frame.onNavigatedTo: mode => {
        if (mode === Frame.Back)
            page.viewModel.RecipeListSizeChanged(-1, gridArea.width);
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    RowLayout {
        id: heading

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: page.margin
        anchors.rightMargin: page.margin - Theme.spacing
        anchors.topMargin: page.margin
        spacing: Theme.spacing

        ColumnLayout {
            spacing: Theme.spacingSmall
            Layout.fillWidth: true

            Label {
                objectName: "pageTitle"
                text: page.viewModel.PageTitle
                color: Theme.foreground
                font.pixelSize: Theme.fontHeader
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            Label {
                text: "Saved recipes"
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontBody
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        RoundButton {
            id: shareButton

            objectName: "shareButton"
            flat: true
            // Nothing to share in an empty collection; one share at a time.
            visible: !page.viewModel.IsEmpty
            enabled: !page.viewModel.IsPotAnimationVisible
            Accessible.name: "Share this collection"
            ToolTip.visible: hovered
            ToolTip.text: "Share this collection"
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            onClicked: page.viewModel.ShareCollection()

            FocusRing {
                radius: width / 2
            }

            contentItem: Icon {
                name: "share"
                color: Theme.accent
            }
        }
    }

    Item {
        id: gridArea

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: page.margin - Theme.spacingSmall
        anchors.rightMargin: page.margin - Theme.spacingSmall
        anchors.topMargin: Theme.spacing

        // Tiles follow the width of the window.
        onWidthChanged: {
            page.viewModel.RecipeListSizeChanged(page.lastGridWidth, width);
            page.lastGridWidth = width;
        }

        RecipeListView {
            id: recipeGrid

            objectName: "recipeGrid"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            // Whole columns across the page, each near the list's tile size (the window's; the
            // menu pane takes its share of the width when it is open beside the page).
            readonly property real targetSize: page.recipeList.RecipeItemSize > 0 ? page.recipeList.RecipeItemSize : 300
            width: Math.max(1, Math.floor(parent.width / itemSize)) * itemSize
            itemSize: Math.max(1, Math.floor(parent.width / Math.max(1, Math.round(parent.width / targetSize))))
            visible: !page.viewModel.IsEmpty
            model: page.recipeList.Recipes
            isBusy: page.recipeList.IsLoadingMoreRecipes
            // Interpreted: 6.4 compiles no function value (arrow function or closure).
            dragContent: item => page.viewModel.RecipeListDragItemsStarting([item])
            onItemClicked: item => page.viewModel.NavigateToRecipeDetails(item)
        }
    }

    ColumnLayout {
        objectName: "potAnimation"
        anchors.centerIn: gridArea
        visible: page.viewModel.IsPotAnimationVisible
        spacing: Theme.spacingLarge

        PotAnimation {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 160
            Layout.preferredHeight: 160
        }

        Label {
            text: "Fetching your Zofs…"
            color: Theme.secondaryForeground
            font.pixelSize: Theme.fontSubtitle
            Layout.alignment: Qt.AlignHCenter
        }
    }

    EmptyState {
        id: emptyState

        objectName: "emptyState"
        anchors.centerIn: gridArea
        width: Math.min(page.width - 2 * page.margin, 420)
        visible: page.viewModel.IsEmpty && !page.viewModel.IsPotAnimationVisible
        icon: "bookmark_border"
        title: "Nothing saved here yet"
        text: "Recipes you Zof and add to this collection show up here."
    }
}
