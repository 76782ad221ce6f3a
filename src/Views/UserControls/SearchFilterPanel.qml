import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import Orzola.ViewModels
import Orzola.Views

// The search filters over the results: a shade that dims them, and the panel that slides in
// from the right while open. The panel scrolls sideways from its categories (offset 0) to the
// options of the category chosen (offset panelWidth).
// A few bindings stay interpreted: Qt 6.4 compiles no | of flags, no regular expression, no
// QCoro task as a result, and the sliders' reads of ids of the file compile only in bound
// components, which 6.4 does not make inside the option panels.
Item {
    id: searchFilters

    required property SearchViewModel viewModel
    property bool open: false
    // True while an option panel shows.
    property bool isFilterOptionPnlOpen: false
    // The category tapped last; an answer for another one opens nothing.
    property int lastTappedCategory: -1
    // The category whose options show; none while a list is on its way.
    property int shownCategory: -1
    readonly property int panelWidth: 240

    // A tap on the shade.
    signal closeRequested

    state: open ? "FilterOpen" : "FilterClosed"

    // The category that had the keyboard when its options opened; it gets it back after them.
    property T.Control keyboardOpener: null
    property int keyboardOpenerReason: Qt.OtherFocusReason
    property bool keyboardReturns: false

    // Interpreted: 6.4 compiles no Item assigned to a Control property, and its compiled cast
    // of the window's focus item ("as") dropped the whole call.
    function showFilterOptionPnl() {
        // The half slid out is disabled, which would drop the keyboard out of the panel: it
        // moves to the options with the panel.
        searchFilters.keyboardReturns = false;
        searchFilters.keyboardOpener = null;
        searchFilters.keyboardOpenerReason = Qt.OtherFocusReason;
        if (categoriesHalf.activeFocus) {
            // Every control there is a Control; the reason is the one a ring follows.
            searchFilters.keyboardOpener = Window.activeFocusItem;
            if (searchFilters.keyboardOpener) {
                searchFilters.keyboardOpenerReason = searchFilters.keyboardOpener.focusReason;
            }
        }
        filterPnl.contentX = searchFilters.panelWidth;
        searchFilters.isFilterOptionPnlOpen = true;
    }

    function hideFilterOptionPnl() {
        const keyboardInOptions = optionsHalf.activeFocus;
        filterPnl.contentX = 0;
        searchFilters.isFilterOptionPnlOpen = false;
        searchFilters.lastTappedCategory = -1;
        // Given back once the categories are enabled again, on the slide's first step.
        searchFilters.keyboardReturns = keyboardInOptions && searchFilters.keyboardOpener !== null;
    }

    // A category whose options are there at once.
    function openCategory(type: int) {
        searchFilters.lastTappedCategory = type;
        searchFilters.viewModel.LoadFilterOptions(type);
        searchFilters.shownCategory = type;
        searchFilters.showFilterOptionPnl();
    }

    // A category of options from the service: its panel shows once they have arrived, with
    // the ones already chosen selected.
    function openListCategory(type: int, list: FilterOptionList) {
        searchFilters.lastTappedCategory = type;
        searchFilters.shownCategory = -1;
        searchFilters.viewModel.LoadFilterOptions(type).then(chosen => {
                // Only the loading call reports the chosen filters: select them even when the
                // panel does not open now, or a later visit would show them unchosen.
                list.selection.selectExisting(chosen);
                // A slow answer for a category tapped before another, or before the panel closed.
                if (searchFilters.lastTappedCategory !== type || !searchFilters.open) {
                    return;
                }
                searchFilters.shownCategory = type;
                searchFilters.showFilterOptionPnl();
            });
    }

    // A reset of `kind` (or of all filters) clears the lists it concerns.
    function clearSelections(kind: int) {
        cuisinesList.selection.clearFor(kind);
        coursesList.selection.clearFor(kind);
        techniquesList.selection.clearFor(kind);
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
            onTapped: searchFilters.closeRequested()
        }
    }

    Rectangle {
        id: filterArea

        objectName: "filterArea"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: searchFilters.panelWidth
        x: parent.width
        color: Theme.surface
        visible: x < parent.width
        // Closing, it takes no keys while it slides out: the keyboard goes back to its opener.
        enabled: searchFilters.open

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
            contentWidth: 2 * searchFilters.panelWidth
            contentHeight: height
            interactive: false
            clip: true

            Behavior on contentX  {
                NumberAnimation {
                    duration: 250
                    easing: ExponentialEase.easeOut
                }
            }

            Row {
                height: filterPnl.height

                // The categories. Each half is disabled once slid out of the panel, so that the
                // keyboard never reaches a control out of sight (hidden, it would leave the row).
                ScrollView {
                    id: categoriesHalf

                    width: searchFilters.panelWidth
                    height: parent.height
                    enabled: filterPnl.contentX < searchFilters.panelWidth
                    contentWidth: availableWidth

                    // Enabled again on the first step back: the keyboard returns to the category.
                    onEnabledChanged: {
                        if (!enabled) {
                            return;
                        }
                        if (searchFilters.keyboardReturns && searchFilters.keyboardOpener) {
                            searchFilters.keyboardOpener.forceActiveFocus(searchFilters.keyboardOpenerReason);
                        }
                        searchFilters.keyboardReturns = false;
                        searchFilters.keyboardOpener = null;
                    }

                    ColumnLayout {
                        width: searchFilters.panelWidth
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
                                visible: searchFilters.viewModel.IsFilterSetVisibility
                                width: 8
                                height: 8
                                radius: 4
                                color: Theme.accent
                            }

                            Button {
                                objectName: "resetAllFilters"
                                text: "Reset all"
                                flat: true
                                onClicked: searchFilters.viewModel.ResetAllFilters()

                                FocusRing {
                                }
                            }
                        }

                        FilterCategoryButton {
                            objectName: "dietPrefBtn"
                            title: "Dietary preferences"
                            summary: searchFilters.viewModel.DietPrefText
                            summaryVisible: searchFilters.viewModel.DietPrefVisibility
                            onClicked: searchFilters.openCategory(Enumerations.DietPref)
                        }

                        FilterCategoryButton {
                            objectName: "prepTimeFilterBtn"
                            title: "Prep time"
                            summary: searchFilters.viewModel.PrepTimeText
                            summaryVisible: searchFilters.viewModel.PrepTimeVisibility
                            onClicked: searchFilters.openCategory(Enumerations.PrepTime)
                        }

                        FilterCategoryButton {
                            objectName: "cuisinesFilterBtn"
                            title: "Cuisines"
                            summary: searchFilters.viewModel.CuisinesText
                            summaryVisible: searchFilters.viewModel.CuisinesVisibility
                            onClicked: searchFilters.openListCategory(Enumerations.Cuisines, cuisinesList)
                        }

                        FilterCategoryButton {
                            objectName: "coursesFilterBtn"
                            title: "Courses"
                            summary: searchFilters.viewModel.CoursesText
                            summaryVisible: searchFilters.viewModel.CoursesVisibility
                            onClicked: searchFilters.openListCategory(Enumerations.Courses, coursesList)
                        }

                        FilterCategoryButton {
                            objectName: "nutritionFilterBtn"
                            title: "Nutrition"
                            summary: searchFilters.viewModel.NutritionText
                            summaryVisible: searchFilters.viewModel.NutritionVisibility
                            onClicked: searchFilters.openCategory(Enumerations.Nutrition)
                        }

                        FilterCategoryButton {
                            objectName: "tastesFilterBtn"
                            title: "Tastes"
                            summary: searchFilters.viewModel.TastesText
                            summaryVisible: searchFilters.viewModel.TastesVisibility
                            onClicked: searchFilters.openCategory(Enumerations.Tastes)
                        }

                        FilterCategoryButton {
                            objectName: "techniquesFilterBtn"
                            title: "Techniques"
                            summary: searchFilters.viewModel.TechniquesText
                            summaryVisible: searchFilters.viewModel.TechniquesVisibility
                            onClicked: searchFilters.openListCategory(Enumerations.Techniques, techniquesList)
                        }
                    }
                }

                // The options of the category chosen last.
                // A scope, so that its activeFocus says the keyboard is in it.
                FocusScope {
                    id: optionsHalf

                    width: searchFilters.panelWidth
                    height: parent.height
                    enabled: filterPnl.contentX > 0

                    // Enabled on the first step of the slide: the keyboard comes along.
                    onEnabledChanged: {
                        if (enabled && searchFilters.keyboardOpener && searchFilters.isFilterOptionPnlOpen) {
                            backFilterBtn.forceActiveFocus(searchFilters.keyboardOpenerReason);
                        }
                    }

                    ItemDelegate {
                        id: backFilterBtn

                        objectName: "backFilterBtn"
                        width: parent.width
                        height: Theme.topBarHeight
                        focusPolicy: Qt.StrongFocus
                        text: "Filters"
                        Accessible.name: "Back to the filters"
                        icon.source: ""
                        onClicked: searchFilters.hideFilterOptionPnl()

                        FocusRing {
                        }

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

                        FilterOptionPanel {
                            objectName: "dietPrefPnl"
                            visible: searchFilters.shownCategory === Enumerations.DietPref
                            title: "Dietary preferences"
                            resettable: false

                            Switch {
                                objectName: "useDietPrefSwitch"
                                text: "Use my preferences"
                                checked: searchFilters.viewModel.UseDietPref
                                onToggled: searchFilters.viewModel.UseDietPref = checked
                                Layout.fillWidth: true

                                FocusRing {
                                }
                            }

                            ColumnLayout {
                                visible: searchFilters.viewModel.UseDietPrefVisibility
                                spacing: Theme.spacing
                                Layout.fillWidth: true

                                PreferenceGroup {
                                    visible: searchFilters.viewModel.DietsVisibility
                                    title: "Diets"
                                    text: searchFilters.viewModel.DietsText
                                }

                                PreferenceGroup {
                                    visible: searchFilters.viewModel.AllergiesVisibility
                                    title: "Allergies"
                                    text: searchFilters.viewModel.AllergiesText
                                }

                                PreferenceGroup {
                                    visible: searchFilters.viewModel.DislikedIngredientsVisibility
                                    title: "Disliked ingredients"
                                    text: searchFilters.viewModel.DislikedIngredientsText
                                }
                            }

                            Label {
                                objectName: "dietPrefDisabledTitle"
                                visible: searchFilters.viewModel.UseDietPrefInverseVisibility
                                text: "Switch on to leave out what your diets, allergies and disliked ingredients rule out."
                                color: Theme.secondaryForeground
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }

                        FilterOptionPanel {
                            objectName: "prepTimePnl"
                            visible: searchFilters.shownCategory === Enumerations.PrepTime
                            title: "Prep time" + searchFilters.viewModel.PrepTimeDetailText
                            onReset: searchFilters.viewModel.ResetPrepTime()

                            FilterSlider {
                                objectName: "prepTimeSlider"
                                name: "Prep time"
                                // ": 45 min" without its colon.
                                valueText: searchFilters.viewModel.PrepTimeDetailText.replace(/^: /, "")
                                to: 13
                                value: searchFilters.viewModel.PrepTimeValue
                                onMoved: searchFilters.viewModel.PrepTimeValue = value
                                onConfirmed: searchFilters.viewModel.ConfirmPrepTimeValue()
                            }
                        }

                        FilterOptionPanel {
                            objectName: "cuisinesPnl"
                            visible: searchFilters.shownCategory === Enumerations.Cuisines
                            title: "Cuisines"
                            fills: true
                            onReset: searchFilters.viewModel.ResetFilterOptions(Enumerations.Cuisines)

                            FilterOptionList {
                                id: cuisinesList

                                objectName: "cuisinesList"
                                filters: searchFilters.viewModel.Cuisines
                                kind: Enumerations.Cuisines
                                onFilterClicked: filter => searchFilters.viewModel.FilterItemClick(filter)
                            }
                        }

                        FilterOptionPanel {
                            objectName: "coursesPnl"
                            visible: searchFilters.shownCategory === Enumerations.Courses
                            title: "Courses"
                            fills: true
                            onReset: searchFilters.viewModel.ResetFilterOptions(Enumerations.Courses)

                            FilterOptionList {
                                id: coursesList

                                objectName: "coursesList"
                                filters: searchFilters.viewModel.Courses
                                kind: Enumerations.Courses
                                onFilterClicked: filter => searchFilters.viewModel.FilterItemClick(filter)
                            }
                        }

                        FilterOptionPanel {
                            objectName: "nutritionPnl"
                            visible: searchFilters.shownCategory === Enumerations.Nutrition
                            title: "Nutrition"
                            onReset: searchFilters.viewModel.ResetNutrition()

                            Repeater {
                                model: nutritionSliders
                                delegate: sliderRow
                            }
                        }

                        FilterOptionPanel {
                            objectName: "tastesPnl"
                            visible: searchFilters.shownCategory === Enumerations.Tastes
                            title: "Tastes"
                            onReset: searchFilters.viewModel.ResetTastes()

                            Repeater {
                                model: tasteSliders
                                delegate: sliderRow
                            }
                        }

                        FilterOptionPanel {
                            objectName: "techniquesPnl"
                            visible: searchFilters.shownCategory === Enumerations.Techniques
                            title: "Techniques"
                            fills: true
                            onReset: searchFilters.viewModel.ResetFilterOptions(Enumerations.Techniques)

                            FilterOptionList {
                                id: techniquesList

                                objectName: "techniquesList"
                                filters: searchFilters.viewModel.Techniques
                                kind: Enumerations.Techniques
                                onFilterClicked: filter => searchFilters.viewModel.FilterItemClick(filter)
                            }
                        }
                    }
                }
            }
        }
    }

    // The sliders of the nutrition and the tastes: each shows and sets the view model's
    // <key>Value and carries its <key>Text after its name.
    ListModel {
        id: nutritionSliders

        ListElement {
            key: "Calories"
            maximum: 1100
            unitText: " kcal"
            tastes: false
        }
        ListElement {
            key: "Carbs"
            maximum: 101
            unitText: " g"
            tastes: false
        }
        ListElement {
            key: "Fat"
            maximum: 51
            unitText: " g"
            tastes: false
        }
        ListElement {
            key: "Cholesterol"
            maximum: 51
            unitText: " mg"
            tastes: false
        }
    }

    ListModel {
        id: tasteSliders

        ListElement {
            key: "Salty"
            maximum: 6
            unitText: ""
            tastes: true
        }
        ListElement {
            key: "Savory"
            maximum: 6
            unitText: ""
            tastes: true
        }
        ListElement {
            key: "Sour"
            maximum: 6
            unitText: ""
            tastes: true
        }
        ListElement {
            key: "Bitter"
            maximum: 6
            unitText: ""
            tastes: true
        }
        ListElement {
            key: "Sweet"
            maximum: 6
            unitText: ""
            tastes: true
        }
        ListElement {
            key: "Spicy"
            maximum: 6
            unitText: ""
            tastes: true
        }
    }

    Component {
        id: sliderRow

        FilterSlider {
            required property string key
            required property int maximum
            // Empty for the default, the value out of the maximum.
            required property string unitText
            required property bool tastes

            objectName: key.charAt(0).toLowerCase() + key.slice(1) + "Slider"
            name: key + searchFilters.viewModel[key + "Text"]
            to: maximum
            unit: unitText.length > 0 ? unitText : " of " + maximum
            value: searchFilters.viewModel[key + "Value"]
            onMoved: searchFilters.viewModel[key + "Value"] = value
            onConfirmed: tastes ? searchFilters.viewModel.ConfirmTastesValue() : searchFilters.viewModel.ConfirmNutritionValue()
        }
    }

    states: [
        State {
            name: "FilterOpen"

            PropertyChanges {
                filterArea.x: searchFilters.width - searchFilters.panelWidth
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
                        if (searchFilters.isFilterOptionPnlOpen) {
                            searchFilters.hideFilterOptionPnl();
                        }
                    }
                }
            }
        }
    ]
}
