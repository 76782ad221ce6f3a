import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The recipe screen: the recipe (picture, name, source, Zofs) above a sliding panel of its
// ingredients, nutrition and directions. The panel's states, gestures and the name's size
// come from the tab controller; the page binds to it and animates.
// The tab templates' bindings stay interpreted: Qt 6.4 compiles no read of an id of the file
// (controller, page, selection, tabControl) from a component, nor an instanceof.
Page {
    id: page

    required property RecipeDetailViewModel viewModel

    readonly property RecipeViewModel recipe: viewModel.Recipe
    readonly property int slideDuration: 250
    readonly property bool wide: width >= Theme.narrowBelow
    readonly property bool categoryOpen: viewModel.CurrentState === "CategoryOpen"
    readonly property bool panelMinimized: controller.tabState === Enumerations.Minimized
    readonly property bool panelMaximized: controller.tabState === Enumerations.Maximized

    Frame.title: recipe ? recipe.Name : ""
    Frame.cacheMode: Frame.Required
    Frame.onBackRequested: event => event.accepted = page.closeInnermostPanel()
    // The page is kept between visits: every visit loads it into the window again and every
    // leave unloads it.
    Frame.onNavigatedTo: {
        controller.navigatedTo();
        if (page.recipe && !page.recipe.IsZoffed) {
            selection.clear();
        }
        controller.loaded();
    }
    Frame.onNavigatingFrom: {
        controller.navigatingFrom();
        controller.unloaded();
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    Component.onDestruction: controller.unloaded()

    // Back closes the collections panel first, then gives a maximized panel its normal size.
    function closeInnermostPanel(): bool {
        if (page.categoryOpen) {
            page.viewModel.CurrentState = "CategoryClosed";
            return true;
        }
        return controller.restore();
    }

    RecipeDetailTabController {
        id: controller

        windowHeight: page.height
        headerHeight: tabControl.headerHeight
        recipeName: page.recipe ? page.recipe.Name : ""
        items: page.viewModel.RecipeDetails
        selectedItem: tabControl.selectedItem
        recipeArea: recipeContainer
        tabPanel: tabContainer
        directionsTop: directionsTop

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
        id: selection

        recipe: page.recipe
        collections: page.viewModel.Collections
    }

    MessageBridge {
        onCollectionsLoaded: selection.selectRecipeCollections()
        onCollectionsClear: selection.clear()
    }

    // The recipe area; the panel slides over its lower part.
    ManipulationInputProcessor {
        id: recipeContainer

        objectName: "RecipeContainer"
        anchors.left: parent.left
        anchors.right: parent.right
        y: 0
        height: controller.recipeAreaHeight
        enabled: controller.interactive
        clip: true

        Behavior on height  {
            enabled: controller.recipeAreaHeightAnimated

            NumberAnimation {
                duration: page.slideDuration
                easing: ExponentialEase.easeInOut
            }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: controller.recipeAreaTapped()
        }

        Image {
            id: recipeImage

            objectName: "RecipeImage"
            anchors.fill: parent
            source: page.recipe ? page.recipe.ImagePath : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: Math.ceil(page.width)
            Accessible.ignored: true
        }

        Image {
            anchors.fill: parent
            visible: recipeImage.status !== Image.Ready
            source: Theme.assets + "recipe-placeholder.svg"
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: Math.ceil(page.width)
            Accessible.ignored: true
        }

        // Darker while the panel is open, so the name stays readable over a small picture.
        Rectangle {
            id: recipeShade

            objectName: "recipeShade"
            anchors.fill: parent
            color: Theme.shade
            opacity: controller.shadeShown ? 0.45 : 0

            Behavior on opacity  {
                NumberAnimation {
                    duration: page.slideDuration
                    easing: ExponentialEase.easeInOut
                }
            }
        }

        // The foot of the picture: name, source and Zofs over a gradient.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: titleColumn.implicitHeight + 2 * Theme.spacingLarge + Theme.spacingExtraLarge
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 0.45
                    color: Theme.imageScrim
                }
                GradientStop {
                    position: 1
                    color: Theme.imageScrimDeep
                }
            }

            RowLayout {
                id: titleRow

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: Theme.spacingLarge
                spacing: Theme.spacingLarge

                ColumnLayout {
                    id: titleColumn

                    spacing: Theme.spacingSmall
                    Layout.fillWidth: true

                    Label {
                        id: recipeName

                        objectName: "RecipeName"
                        text: page.recipe ? page.recipe.Name : ""
                        color: Theme.onImage
                        font.pixelSize: Math.max(1, Math.round(controller.recipeNameFontSize))
                        font.bold: true
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Layout.fillWidth: true
                    }

                    Label {
                        text: page.recipe ? page.recipe.SourceName : ""
                        color: Theme.onImageSecondary
                        font.pixelSize: Theme.fontSmall
                        font.letterSpacing: 0.6
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }

                // The Zof panel: its taps stay here.
                Item {
                    objectName: "zoffPnl"
                    visible: !!page.recipe
                    implicitWidth: zoffRow.implicitWidth
                    implicitHeight: zoffRow.implicitHeight
                    Layout.alignment: Qt.AlignBottom

                    MouseArea {
                        anchors.fill: parent
                    }

                    RowLayout {
                        id: zoffRow

                        anchors.fill: parent
                        spacing: Theme.spacingSmall

                        ZoffButton {
                            id: zoffButton

                            objectName: "zoffButton"
                            readonly property ZoffViewModel zoff: page.viewModel.ZoffViewModel
                            visible: !!zoff && zoff.IsZoffVisible
                            checked: page.recipe ? page.recipe.IsZoffed : false
                            recipeName: page.recipe ? page.recipe.Name : ""
                            canToggle: !!zoff && zoff.CanZoff
                            isAnimationEnabled: !!zoff && zoff.IsAnimationEnabled
                            Layout.preferredWidth: 32
                            Layout.preferredHeight: 32

                            onClicked: {
                                // The recipe holds the state asked for before the action runs.
                                if (page.recipe.IsZoffed !== checked)
                                    page.recipe.IsZoffed = checked;
                                zoffTextAnimation.tag = checked && canToggle;
                                zoffTextAnimation.startAnimation();
                                zoff.ZoffRecipe(page.recipe);
                            }

                            // The "Zof!" over the button, as on the tiles.
                            ZoffTextAnimation {
                                id: zoffTextAnimation

                                objectName: "ZoffTextAnimation"
                                anchors.bottom: parent.top
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 72
                                height: 36
                                z: 10
                                enabled: !!zoffButton.zoff && zoffButton.zoff.IsAnimationEnabled
                            }
                        }

                        Label {
                            text: page.recipe ? ReadableLargeNumberConverter.Convert(page.recipe.NumberOfZofs) : ""
                            color: Theme.onImage
                            font.pixelSize: Theme.fontSubtitle
                            font.bold: true
                            Accessible.name: (page.recipe ? page.recipe.NumberOfZofs : 0) + " Zofs"
                        }

                        RoundButton {
                            objectName: "categorizeButton"
                            flat: true

                            FocusRing {
                                radius: width / 2
                            }

                            Accessible.name: "Collections"
                            onClicked: page.viewModel.CategorizeRecipe()
                            contentItem: Icon {
                                name: "playlist_add"
                                color: Theme.onImage
                                horizontalAlignment: Text.AlignHCenter
                            }
                        }

                        RoundButton {
                            objectName: "shareButton"
                            flat: true

                            FocusRing {
                                radius: width / 2
                            }

                            Accessible.name: "Share"
                            onClicked: page.viewModel.ShareRecipe()
                            contentItem: Icon {
                                name: "share"
                                color: Theme.onImage
                                horizontalAlignment: Text.AlignHCenter
                            }
                        }
                    }
                }
            }
        }

        RoundButton {
            objectName: "pictureBackButton"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: Theme.spacing
            flat: true
            Accessible.name: "Back"

            FocusRing {
                radius: width / 2
            }

            onClicked: page.viewModel.NavigateBack()
            contentItem: Icon {
                name: "arrow_back"
                color: Theme.onImage
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle {
                radius: width / 2
                color: Theme.onImageButton
            }
        }
    }

    // The tab panel: its top sits at the top of the page, so its offset is its distance from it.
    ManipulationInputProcessor {
        id: tabContainer

        objectName: "TabContainer"
        anchors.left: parent.left
        anchors.right: parent.right
        // Maximized, the strip with the way back takes the top of the window.
        y: controller.tabPanelY + (page.panelMaximized ? directionsTop.height : 0)
        height: controller.tabPanelHeight - (page.panelMaximized ? directionsTop.height : 0)
        visible: !!page.recipe

        Behavior on y  {
            NumberAnimation {
                duration: page.slideDuration
                easing: ExponentialEase.easeInOut
            }
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.surface
        }

        TabControl {
            id: tabControl

            objectName: "TabControl"
            anchors.fill: parent
            headerHeight: 64
            model: page.viewModel.RecipeDetails
            showSelectionIndicator: controller.showSelectionIndicator
            headerBackground: Theme.accent
            alternatingHeaderBackground: Qt.darker(Theme.accent, 1.12)

            onHeaderTapped: item => controller.headerTapped(item)
            onItemsChanged: controller.tabItemsChanged()

            Binding {
                target: tabControl.headerPanel
                property: "enabled"
                value: controller.interactive
            }

            headerTemplate: Component {
                ColumnLayout {
                    property var modelData

                    spacing: 0

                    Label {
                        objectName: "headerValue"
                        text: parent.modelData ? DetailValueConverter.Convert(parent.modelData.Value, parent.modelData.Unit) : ""
                        color: Theme.accentForeground
                        font.pixelSize: Theme.fontTitle
                        font.bold: true
                        // A narrow header makes the value smaller rather than cut it.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Theme.fontSmall
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spacingSmall
                        Layout.rightMargin: Theme.spacingSmall
                    }

                    Label {
                        text: parent.modelData ? parent.modelData.Name.toUpperCase() : ""
                        color: Theme.accentForeground
                        opacity: 0.85
                        font.pixelSize: Theme.fontSmall
                        font.letterSpacing: 0.8
                        Layout.alignment: Qt.AlignHCenter
                    }
                }
            }

            headerAccessory: Component {
                IconButton {
                    objectName: "MaximizeButton"
                    checkable: true
                    checked: controller.maximizeButtonChecked
                    visible: page.wide || !page.panelMinimized
                    Accessible.name: checked ? "Restore the panel" : "Maximize the panel"
                    onClicked: controller.maximizeButtonClicked(checked)
                    iconName: checked ? "fullscreen_exit" : "fullscreen"
                    iconColor: Theme.accentForeground
                }
            }

            // Each tab's view, by the naming convention of its view model.
            itemTemplate: Component {
                Loader {
                    property var modelData
                    // The directions' web view is costly: it is made only once its tab has been
                    // shown for this recipe, not on every visit to the screen.
                    property bool shown: false
                    property var loadedFor: null
                    readonly property bool selected: modelData !== undefined && modelData !== null && tabControl.selectedItem === modelData

                    function load() {
                        const view = modelData instanceof RecipeDirectionsViewModel && !shown ? "" : ViewLocator.viewUrlFor(modelData);
                        if (view.toString().length === 0) {
                            loadedFor = null;
                            source = "";
                            return;
                        }
                        if (item && loadedFor === modelData) {
                            return;
                        }
                        loadedFor = modelData;
                        setSource(view, {
                                "viewModel": modelData
                            });
                    }

                    onModelDataChanged: {
                        shown = selected;
                        load();
                    }
                    onSelectedChanged: {
                        if (selected && !shown) {
                            shown = true;
                            load();
                        }
                    }
                }
            }
        }
    }

    // Maximized, the headers are above the window's top edge: a strip at the top of the
    // directions gives the way back, by its toggle, a drag down or the wheel turned down.
    ManipulationInputProcessor {
        id: directionsTop

        objectName: "directionsTop"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: restoreButton.implicitHeight + 2 * Theme.spacingSmall
        visible: page.panelMaximized && tabContainer.visible
        z: 1

        Rectangle {
            anchors.fill: parent
            color: Theme.accent
        }

        Rectangle {
            anchors.centerIn: parent
            width: 40
            height: 4
            radius: 2
            color: Theme.accentForeground
            opacity: 0.7
        }

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse
            onWheel: event => controller.directionsTopWheeled(event.angleDelta.y)
        }

        IconButton {
            id: restoreButton

            objectName: "RestoreButton"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingSmall
            anchors.verticalCenter: parent.verticalCenter
            checkable: true
            checked: controller.maximizeButtonChecked
            Accessible.name: "Restore the panel"
            onClicked: controller.maximizeButtonClicked(checked)
            iconName: "fullscreen_exit"
            iconColor: Theme.accentForeground
        }
    }

    // The collections panel: the user's collections, those holding the recipe selected.
    Pane {
        id: categoryPanel

        objectName: "categoryPanel"
        anchors.right: parent.right
        anchors.top: parent.top
        width: page.wide ? 360 : page.width
        height: Math.max(0, Math.min(page.height, controller.tabPanelY + tabControl.headerHeight))
        visible: page.categoryOpen || slideOut.running
        padding: 0
        z: 2
        Material.elevation: 6
        background: Rectangle {
            color: Theme.surface
            border.color: Theme.divider
        }
        transform: Translate {
            id: categorySlide

            x: page.categoryOpen ? 0 : categoryPanel.width

            Behavior on x  {
                NumberAnimation {
                    id: slideOut

                    duration: page.slideDuration
                    easing: ExponentialEase.easeInOut
                }
            }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            ItemDelegate {
                objectName: "collectionHeader"
                Layout.fillWidth: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: page.recipe && page.recipe.IsZoffed ? "Zofed" : "Zof"
                onClicked: page.viewModel.CollectionHeaderClick()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                FocusRing {
                }

                contentItem: RowLayout {
                    spacing: Theme.spacing

                    Icon {
                        name: page.recipe && page.recipe.IsZoffed ? "favorite" : "favorite_border"
                        color: Theme.accent
                    }

                    Label {
                        text: "My Zofs"
                        color: Theme.foreground
                        font.pixelSize: Theme.fontSubtitle
                        font.bold: true
                        Layout.fillWidth: true
                    }

                    IconButton {
                        Accessible.name: "Close"
                        onClicked: page.viewModel.CategorizeRecipe()
                        iconName: "close"
                    }
                }
            }

            Rectangle {
                color: Theme.divider
                Layout.fillWidth: true
                Layout.preferredHeight: 1
            }

            ListView {
                id: categoryList

                objectName: "categoryList"
                model: page.viewModel.Collections
                clip: true
                keyNavigationEnabled: true
                activeFocusOnTab: true
                boundsBehavior: Flickable.StopAtBounds
                Layout.fillWidth: true
                Layout.fillHeight: true
                ScrollBar.vertical: ScrollBar {
                }

                // The rows take no focus: the arrows walk them, Return or Space (un)ticks the
                // row walked to as a click does.
                Keys.onPressed: event => {
                    if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space) {
                        return;
                    }
                    event.accepted = true;
                    if (!event.isAutoRepeat && currentItem) {
                        (currentItem as ItemDelegate).clicked();
                    }
                }

                delegate: ItemDelegate {
                    id: collectionRow

                    required property CollectionViewModel item

                    readonly property bool selected: selection.selectedUrlNames.indexOf(item.UrlName) >= 0

                    width: ListView.view.width
                    highlighted: selected
                    Accessible.name: item.Name
                    Accessible.checkable: true
                    Accessible.checked: selected
                    onClicked: {
                        selection.toggle(item.UrlName);
                        page.viewModel.CollectionItemClick(item);
                    }

                    FocusRing {
                        shown: collectionRow.ListView.isCurrentItem && collectionRow.ListView.view.activeFocus
                    }
                    contentItem: RowLayout {
                        spacing: Theme.spacing

                        Icon {
                            name: collectionRow.selected ? "check_box" : "check_box_outline_blank"
                            color: collectionRow.selected ? Theme.accent : Theme.secondaryForeground
                        }

                        Label {
                            text: collectionRow.item.Name
                            color: Theme.foreground
                            font.pixelSize: Theme.fontBody
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }

                        Label {
                            text: collectionRow.item.RecipeCount
                            color: Theme.secondaryForeground
                            font.pixelSize: Theme.fontSmall
                        }
                    }
                }
            }
        }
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
