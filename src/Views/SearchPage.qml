import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The search screen: the results under the search bar, and the filter panel over them while
// the view model's state is "FilterOpen". The panel scrolls sideways from its categories
// (offset 0) to the options of the category chosen (offset 240).
Item {
    id: page

    required property SearchViewModel viewModel
    readonly property PaginatedRecipeListViewModel recipeListViewModel: viewModel.RecipeListViewModel
    // True while the filter area shows an option panel.
    property bool isFilterOptionPnlOpen: false
    // The category tapped last; an answer for another one opens nothing.
    property int lastTappedCategory: -1
    readonly property int panelWidth: 240
    readonly property string title: "Search"

    objectName: "searchPage"
    Frame.cacheMode: Frame.Required
    state: viewModel.CurrentState === "FilterOpen" ? "FilterOpen" : "FilterClosed"

    Frame.onNavigatedTo: mode => {
        // The window may have changed while the kept page was away.
        if (mode === Frame.Back) {
            page.viewModel.RecipeListSizeChanged();
        }
        bridge.active = true;
        // Whatever brought the user here, typing goes to the search box.
        focusSearchBox();
    }
    Frame.onNavigatingFrom: bridge.active = false

    function focusSearchBox() {
        header.focusSearchBox();
    }

    // Back closes an option panel first, then the filter panel.
    function closeInnermostPanel() {
        if (page.state !== "FilterOpen") {
            return false;
        }
        if (page.isFilterOptionPnlOpen) {
            page.hideFilterOptionPnl();
        } else {
            bridge.publish("FilterPanelCloseMessage");
        }
        return true;
    }

    function showFilterOptionPnl() {
        filterPnl.contentX = page.panelWidth;
        page.isFilterOptionPnlOpen = true;
    }

    function hideFilterOptionPnl() {
        filterPnl.contentX = 0;
        page.isFilterOptionPnlOpen = false;
        page.lastTappedCategory = -1;
    }

    function hideAllFilterPnls() {
        for (const panel of [dietPrefPnl, prepTimePnl, cuisinesPnl, coursesPnl, nutritionPnl, tastesPnl, techniquesPnl]) {
            panel.visible = false;
        }
    }

    // A category whose options are there at once.
    function openCategory(type, panel) {
        page.lastTappedCategory = type;
        hideAllFilterPnls();
        page.viewModel.LoadFilterOptions(type);
        panel.visible = true;
        showFilterOptionPnl();
    }

    // A category of options from the service: its panel shows once they have arrived, with
    // the ones already chosen selected.
    function openListCategory(type, panel, list) {
        page.lastTappedCategory = type;
        hideAllFilterPnls();
        page.viewModel.LoadFilterOptions(type).then(filters => {
            // A slow answer for a category tapped before another, or before the panel closed.
            if (page.lastTappedCategory !== type || page.state !== "FilterOpen") {
                return;
            }
            selectExistingFilters(filters, list);
            panel.visible = true;
            showFilterOptionPnl();
        });
    }

    function selectExistingFilters(filters, listView) {
        if (!filters || filters.length === 0) {
            return;
        }
        const chosen = {};
        for (const filter of filters) {
            chosen[filter.Id] = true;
        }
        const selected = Object.assign({}, listView.selectedIds);
        for (let row = 0; row < listView.count; ++row) {
            const id = listView.filterAt(row).Id;
            if (chosen[id]) {
                selected[id] = true;
            }
        }
        listView.selectedIds = selected;
    }

    function clearSelections(kind) {
        const lists = {
            [Enumerations.All]: [cuisinesList, coursesList, techniquesList],
            [Enumerations.Cuisines]: [cuisinesList],
            [Enumerations.Courses]: [coursesList],
            [Enumerations.Techniques]: [techniquesList]
        };
        for (const list of lists[kind] ?? []) {
            list.selectedIds = {};
        }
    }

    MessageBridge {
        id: bridge

        active: false
        onFilterClear: message => page.clearSelections(message.Filter)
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
            visible: !page.viewModel.IsWelcomeVisible && !page.viewModel.IsNoResultsVisible
                     && !page.viewModel.IsSearchFailed
            // Whole tiles across, centred.
            width: Math.max(1, Math.min(Math.floor(parent.width / itemSize), Math.max(1, count))) * itemSize
            itemSize: Math.max(1, Math.min(page.recipeListViewModel.RecipeItemSize > 0
                                           ? page.recipeListViewModel.RecipeItemSize : 300, parent.width))
            model: page.recipeListViewModel.Recipes
            isBusy: page.recipeListViewModel.IsLoadingMoreRecipes
            zoffViewModel: page.viewModel.ZoffViewModel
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
            icon: "cloud_off"
            title: "The search could not be made"
            text: "Orzola's kitchen did not answer this search. Check your connection, then try again."

            Button {
                objectName: "retrySearch"
                text: "Try again"
                highlighted: true
                Layout.alignment: Qt.AlignHCenter
                onClicked: page.viewModel.RetrySearch()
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

        // Dims the results while the filters are open; a tap closes them.
        Rectangle {
            id: recipeShade

            objectName: "recipeShade"
            anchors.fill: parent
            color: Theme.shade
            opacity: 0
            visible: opacity > 0

            TapHandler {
                onTapped: bridge.publish("FilterPanelCloseMessage")
            }
        }

        Rectangle {
            id: filterArea

            objectName: "filterArea"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: page.panelWidth
            x: parent.width
            color: Theme.surface
            visible: x < parent.width

            // Clicks on the panel's empty space stay in the panel: only the shade closes it.
            MouseArea {
                objectName: "filterAreaClicks"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
            }

            Flickable {
                id: filterPnl

                objectName: "filterPnl"
                anchors.fill: parent
                contentWidth: 2 * page.panelWidth
                contentHeight: height
                interactive: false
                clip: true

                Behavior on contentX {
                    NumberAnimation {
                        duration: 250
                        easing: ExponentialEase.easeOut
                    }
                }

                Row {
                    height: filterPnl.height

                    // The categories.
                    ScrollView {
                        width: page.panelWidth
                        height: parent.height
                        contentWidth: availableWidth

                        ColumnLayout {
                            width: page.panelWidth
                            spacing: 0

                            RowLayout {
                                Layout.fillWidth: true
                                Layout.margins: Theme.spacingLarge

                                Label {
                                    text: "Filters"
                                    color: Theme.foreground
                                    font.pixelSize: Theme.fontTitle
                                    font.bold: true
                                    Layout.fillWidth: true
                                }

                                Rectangle {
                                    objectName: "isFilterSetImage"
                                    visible: page.viewModel.IsFilterSetVisibility
                                    width: 8
                                    height: 8
                                    radius: 4
                                    color: Theme.accent
                                }

                                Button {
                                    objectName: "resetAllFilters"
                                    text: "Reset all"
                                    flat: true
                                    onClicked: page.viewModel.ResetAllFilters()
                                }
                            }

                            CategoryButton {
                                id: dietPrefBtn

                                objectName: "dietPrefBtn"
                                title: "Dietary preferences"
                                summary: page.viewModel.DietPrefText
                                summaryVisible: page.viewModel.DietPrefVisibility
                                onClicked: page.openCategory(Enumerations.DietPref, dietPrefPnl)
                            }

                            CategoryButton {
                                id: prepTimeFilterBtn

                                objectName: "prepTimeFilterBtn"
                                title: "Prep time"
                                summary: page.viewModel.PrepTimeText
                                summaryVisible: page.viewModel.PrepTimeVisibility
                                onClicked: page.openCategory(Enumerations.PrepTime, prepTimePnl)
                            }

                            CategoryButton {
                                id: cuisinesFilterBtn

                                objectName: "cuisinesFilterBtn"
                                title: "Cuisines"
                                summary: page.viewModel.CuisinesText
                                summaryVisible: page.viewModel.CuisinesVisibility
                                onClicked: page.openListCategory(Enumerations.Cuisines, cuisinesPnl, cuisinesList)
                            }

                            CategoryButton {
                                id: coursesFilterBtn

                                objectName: "coursesFilterBtn"
                                title: "Courses"
                                summary: page.viewModel.CoursesText
                                summaryVisible: page.viewModel.CoursesVisibility
                                onClicked: page.openListCategory(Enumerations.Courses, coursesPnl, coursesList)
                            }

                            CategoryButton {
                                id: nutritionFilterBtn

                                objectName: "nutritionFilterBtn"
                                title: "Nutrition"
                                summary: page.viewModel.NutritionText
                                summaryVisible: page.viewModel.NutritionVisibility
                                onClicked: page.openCategory(Enumerations.Nutrition, nutritionPnl)
                            }

                            CategoryButton {
                                id: tastesFilterBtn

                                objectName: "tastesFilterBtn"
                                title: "Tastes"
                                summary: page.viewModel.TastesText
                                summaryVisible: page.viewModel.TastesVisibility
                                onClicked: page.openCategory(Enumerations.Tastes, tastesPnl)
                            }

                            CategoryButton {
                                id: techniquesFilterBtn

                                objectName: "techniquesFilterBtn"
                                title: "Techniques"
                                summary: page.viewModel.TechniquesText
                                summaryVisible: page.viewModel.TechniquesVisibility
                                onClicked: page.openListCategory(Enumerations.Techniques, techniquesPnl, techniquesList)
                            }
                        }
                    }

                    // The options of the category chosen last.
                    Item {
                        width: page.panelWidth
                        height: parent.height

                        ItemDelegate {
                            id: backFilterBtn

                            objectName: "backFilterBtn"
                            width: parent.width
                            height: Theme.topBarHeight
                            text: "Filters"
                            Accessible.name: "Back to the filters"
                            icon.source: ""
                            onClicked: page.hideFilterOptionPnl()

                            contentItem: RowLayout {
                                spacing: Theme.spacing

                                Icon {
                                    name: "arrow_back"
                                }

                                Label {
                                    text: backFilterBtn.text
                                    color: Theme.foreground
                                    font.pixelSize: Theme.fontSubtitle
                                    font.bold: true
                                    Layout.fillWidth: true
                                }
                            }
                        }

                        Item {
                            anchors.top: backFilterBtn.bottom
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom

                            OptionPanel {
                                id: dietPrefPnl

                                objectName: "dietPrefPnl"
                                title: "Dietary preferences"

                                Switch {
                                    objectName: "useDietPrefSwitch"
                                    text: "Use my preferences"
                                    checked: page.viewModel.UseDietPref
                                    onToggled: page.viewModel.UseDietPref = checked
                                    Layout.fillWidth: true
                                }

                                ColumnLayout {
                                    visible: page.viewModel.UseDietPrefVisibility
                                    spacing: Theme.spacing
                                    Layout.fillWidth: true

                                    PreferenceGroup {
                                        visible: page.viewModel.DietsVisibility
                                        title: "Diets"
                                        text: page.viewModel.DietsText
                                    }

                                    PreferenceGroup {
                                        visible: page.viewModel.AllergiesVisibility
                                        title: "Allergies"
                                        text: page.viewModel.AllergiesText
                                    }

                                    PreferenceGroup {
                                        visible: page.viewModel.DislikedIngredientsVisibility
                                        title: "Disliked ingredients"
                                        text: page.viewModel.DislikedIngredientsText
                                    }
                                }

                                Label {
                                    id: dietPrefDisabledTitle

                                    objectName: "dietPrefDisabledTitle"
                                    visible: page.viewModel.UseDietPrefInverseVisibility
                                    text: "Switch on to leave out what your diets, allergies and disliked ingredients rule out."
                                    color: Theme.secondaryForeground
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }

                            OptionPanel {
                                id: prepTimePnl

                                objectName: "prepTimePnl"
                                title: "Prep time" + page.viewModel.PrepTimeDetailText
                                onReset: page.viewModel.ResetPrepTime()

                                FilterSlider {
                                    objectName: "prepTimeSlider"
                                    name: "Prep time"
                                    // ": 45 min" without its colon.
                                    valueText: page.viewModel.PrepTimeDetailText.replace(/^: /, "")
                                    to: 13
                                    value: page.viewModel.PrepTimeValue
                                    onMoved: page.viewModel.PrepTimeValue = value
                                    onConfirmed: page.viewModel.ConfirmPrepTimeValue()
                                }
                            }

                            OptionPanel {
                                id: cuisinesPnl

                                objectName: "cuisinesPnl"
                                title: "Cuisines"
                                fills: true
                                onReset: page.viewModel.ResetFilterOptions(Enumerations.Cuisines)

                                OptionList {
                                    id: cuisinesList

                                    objectName: "cuisinesList"
                                    model: page.viewModel.Cuisines
                                }
                            }

                            OptionPanel {
                                id: coursesPnl

                                objectName: "coursesPnl"
                                title: "Courses"
                                fills: true
                                onReset: page.viewModel.ResetFilterOptions(Enumerations.Courses)

                                OptionList {
                                    id: coursesList

                                    objectName: "coursesList"
                                    model: page.viewModel.Courses
                                }
                            }

                            OptionPanel {
                                id: nutritionPnl

                                objectName: "nutritionPnl"
                                title: "Nutrition"
                                onReset: page.viewModel.ResetNutrition()

                                FilterSlider {
                                    objectName: "caloriesSlider"
                                    unit: " kcal"
                                    name: "Calories" + page.viewModel.CaloriesText
                                    to: 1100
                                    value: page.viewModel.CaloriesValue
                                    onMoved: page.viewModel.CaloriesValue = value
                                    onConfirmed: page.viewModel.ConfirmNutritionValue()
                                }

                                FilterSlider {
                                    objectName: "carbsSlider"
                                    unit: " g"
                                    name: "Carbs" + page.viewModel.CarbsText
                                    to: 101
                                    value: page.viewModel.CarbsValue
                                    onMoved: page.viewModel.CarbsValue = value
                                    onConfirmed: page.viewModel.ConfirmNutritionValue()
                                }

                                FilterSlider {
                                    objectName: "fatSlider"
                                    unit: " g"
                                    name: "Fat" + page.viewModel.FatText
                                    to: 51
                                    value: page.viewModel.FatValue
                                    onMoved: page.viewModel.FatValue = value
                                    onConfirmed: page.viewModel.ConfirmNutritionValue()
                                }

                                FilterSlider {
                                    objectName: "cholesterolSlider"
                                    unit: " mg"
                                    name: "Cholesterol" + page.viewModel.CholesterolText
                                    to: 51
                                    value: page.viewModel.CholesterolValue
                                    onMoved: page.viewModel.CholesterolValue = value
                                    onConfirmed: page.viewModel.ConfirmNutritionValue()
                                }
                            }

                            OptionPanel {
                                id: tastesPnl

                                objectName: "tastesPnl"
                                title: "Tastes"
                                onReset: page.viewModel.ResetTastes()

                                FilterSlider {
                                    objectName: "saltySlider"
                                    name: "Salty" + page.viewModel.SaltyText
                                    to: 6
                                    value: page.viewModel.SaltyValue
                                    onMoved: page.viewModel.SaltyValue = value
                                    onConfirmed: page.viewModel.ConfirmTastesValue()
                                }

                                FilterSlider {
                                    objectName: "savorySlider"
                                    name: "Savory" + page.viewModel.SavoryText
                                    to: 6
                                    value: page.viewModel.SavoryValue
                                    onMoved: page.viewModel.SavoryValue = value
                                    onConfirmed: page.viewModel.ConfirmTastesValue()
                                }

                                FilterSlider {
                                    objectName: "sourSlider"
                                    name: "Sour" + page.viewModel.SourText
                                    to: 6
                                    value: page.viewModel.SourValue
                                    onMoved: page.viewModel.SourValue = value
                                    onConfirmed: page.viewModel.ConfirmTastesValue()
                                }

                                FilterSlider {
                                    objectName: "bitterSlider"
                                    name: "Bitter" + page.viewModel.BitterText
                                    to: 6
                                    value: page.viewModel.BitterValue
                                    onMoved: page.viewModel.BitterValue = value
                                    onConfirmed: page.viewModel.ConfirmTastesValue()
                                }

                                FilterSlider {
                                    objectName: "sweetSlider"
                                    name: "Sweet" + page.viewModel.SweetText
                                    to: 6
                                    value: page.viewModel.SweetValue
                                    onMoved: page.viewModel.SweetValue = value
                                    onConfirmed: page.viewModel.ConfirmTastesValue()
                                }

                                FilterSlider {
                                    objectName: "spicySlider"
                                    name: "Spicy" + page.viewModel.SpicyText
                                    to: 6
                                    value: page.viewModel.SpicyValue
                                    onMoved: page.viewModel.SpicyValue = value
                                    onConfirmed: page.viewModel.ConfirmTastesValue()
                                }
                            }

                            OptionPanel {
                                id: techniquesPnl

                                objectName: "techniquesPnl"
                                title: "Techniques"
                                fills: true
                                onReset: page.viewModel.ResetFilterOptions(Enumerations.Techniques)

                                OptionList {
                                    id: techniquesList

                                    objectName: "techniquesList"
                                    model: page.viewModel.Techniques
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    states: [
        State {
            name: "FilterOpen"

            PropertyChanges {
                filterArea.x: body.width - page.panelWidth
                recipeShade.opacity: 0.4
            }
        },
        State {
            name: "FilterClosed"
        }
    ]

    transitions: [
        Transition {
            to: "FilterOpen"

            NumberAnimation {
                properties: "x,opacity"
                duration: 250
                easing: ExponentialEase.easeOut
            }
        },
        Transition {
            id: filterClosedStoryboard

            to: "FilterClosed"

            SequentialAnimation {
                NumberAnimation {
                    properties: "x,opacity"
                    duration: 200
                    easing: ExponentialEase.easeIn
                }

                // A panel closed on an option panel opens next time at the categories.
                ScriptAction {
                    script: {
                        if (page.isFilterOptionPnlOpen) {
                            page.hideFilterOptionPnl();
                        }
                    }
                }
            }
        }
    ]

    // One category of the panel: its name, the summary of what is set, a dot while set.
    component CategoryButton: ItemDelegate {
        id: category

        property string title
        property string summary
        property bool summaryVisible: false

        Layout.fillWidth: true
        Accessible.name: title
        padding: Theme.spacingLarge

        contentItem: RowLayout {
            spacing: Theme.spacing

            Rectangle {
                width: 8
                height: 8
                radius: 4
                color: category.summaryVisible ? Theme.accent : "transparent"
                Layout.alignment: Qt.AlignVCenter
            }

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    text: category.title
                    color: Theme.foreground
                    font.pixelSize: Theme.fontSubtitle
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }

                Label {
                    visible: category.summaryVisible
                    text: category.summary ?? ""
                    color: Theme.accent
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }

            Icon {
                name: "chevron_right"
                color: Theme.secondaryForeground
            }
        }
    }

    // The options of one category under its title, with a reset where there is one.
    component OptionPanel: Item {
        id: panel

        property string title
        // The content takes the whole height (a list) instead of scrolling as a column.
        property bool fills: false
        default property alias content: column.data

        signal reset()

        anchors.fill: parent
        visible: false

        // From the top at their natural height, scrolling when taller than the panel; a list
        // takes the whole height and scrolls itself.
        Flickable {
            id: optionScroller

            objectName: "optionScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: panel.fills ? height : column.implicitHeight + 2 * Theme.spacingLarge
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: optionScroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: column

                x: Theme.spacingLarge
                y: Theme.spacingLarge
                width: optionScroller.width - 2 * Theme.spacingLarge
                height: panel.fills ? optionScroller.height - 2 * Theme.spacingLarge : implicitHeight
                spacing: Theme.spacing

                RowLayout {
                    Layout.fillWidth: true

                    Label {
                        text: panel.title
                        color: Theme.foreground
                        font.pixelSize: Theme.fontSubtitle
                        font.bold: true
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }

                    Button {
                        objectName: "resetButton"
                        visible: panel.title.length > 0 && panel !== dietPrefPnl
                        text: "Reset"
                        flat: true
                        onClicked: panel.reset()
                    }
                }
            }
        }
    }

    // A filter value: moving writes it at once, letting go confirms it.
    component FilterSlider: ColumnLayout {
        id: filterSlider

        property string name
        property alias to: slider.to
        property alias value: slider.value
        // After the value, which shows from the start, before the slider is first moved.
        property string unit: " of " + slider.to
        property string valueText: Math.round(slider.value) + unit

        signal moved()
        signal confirmed()

        spacing: 0
        Layout.fillWidth: true

        RowLayout {
            spacing: Theme.spacingSmall
            Layout.fillWidth: true

            Label {
                text: filterSlider.name
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            Label {
                objectName: "sliderValue"
                text: filterSlider.valueText
                color: Theme.foreground
                font.pixelSize: Theme.fontSmall
            }
        }

        Slider {
            id: slider

            from: 0
            stepSize: 1
            snapMode: Slider.SnapAlways
            live: true
            Accessible.name: filterSlider.name
            Layout.fillWidth: true

            onMoved: filterSlider.moved()
            // The slider is pressed for the length of an arrow key's press too, so this one
            // place confirms a drag and a key press alike, once each.
            onPressedChanged: {
                if (!pressed) {
                    filterSlider.confirmed();
                }
            }
        }
    }

    // Cuisines, courses or techniques: a click chooses or drops one.
    component OptionList: ListView {
        id: optionList

        // The Ids of the options shown as chosen.
        property var selectedIds: ({})

        function filterAt(row) {
            return model.data(model.index(row, 0), Qt.UserRole + 1);
        }

        clip: true
        Layout.fillWidth: true
        Layout.fillHeight: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.name: "Options"

        delegate: CheckDelegate {
            required property var item
            required property int index

            width: ListView.view.width
            text: item.Name
            checked: optionList.selectedIds[item.Id] === true
            onClicked: {
                const selected = Object.assign({}, optionList.selectedIds);
                if (checked) {
                    selected[item.Id] = true;
                } else {
                    delete selected[item.Id];
                }
                optionList.selectedIds = selected;
                page.viewModel.FilterItemClick(item);
            }
        }
    }

    component PreferenceGroup: ColumnLayout {
        property string title
        property string text

        spacing: 2
        Layout.fillWidth: true

        Label {
            text: parent.title
            color: Theme.foreground
            font.bold: true
        }

        Label {
            text: parent.text ?? ""
            color: Theme.secondaryForeground
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
