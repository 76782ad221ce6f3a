import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Views
import SearchTest

TestCase {
    id: testCase

    name: "SearchPage"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    StackView {
        id: view

        anchors.fill: parent
    }

    // The grid's count at each of its changes. Once the first page's last row lies in the
    // grid's cache buffer the grid asks for the next page by itself, so the count may pass
    // 15 before a poll of it would see 15.
    property var gridCounts: []

    Connections {
        id: gridCountWatch

        target: null

        function onCountChanged() {
            testCase.gridCounts.push(gridCountWatch.target.count);
        }
    }

    // What a search asks for while the dietary preferences are off.
    // Where the searches of the term typed in the first test begin.
    property int searchStart: 0
    readonly property string noPreferences: "&userPreferences.foodfinder-apply-dietary-restrictions=no" + "&userPreferences.foodfinder-apply-allergy-restrictions=no" + "&userPreferences.foodfinder-exclude-disliked-ingredients=no"

    function initTestCase() {
        // The cook's diet applies from the switch on only.
        Search.screen.UseDietPref = false;
        Search.reset();
        Search.frame.stackView = view;
        Search.open();
        tryVerify(() => page() !== null && !Search.screen.IsPotAnimationVisible, 5000, "the search page shows");
    }

    function page() {
        return Search.frame.Content;
    }

    function named(name) {
        const found = findChild(page(), name);
        verify(found, name);
        return found;
    }

    function type(text) {
        for (const letter of text) {
            keyClick(letter);
        }
    }

    // The header's filter button and the page's filter area carry the same name.
    function filterButton() {
        return findChild(named("pageHeader"), "filterPnl");
    }

    function filterScroller() {
        return findChild(named("filterArea"), "filterPnl");
    }

    function newSearches(before) {
        return Search.searches().slice(before);
    }

    // The new searches that start from the first page (the grid may go on to the next).
    function restarts(before) {
        return newSearches(before).filter(line => line.includes("&start=0&"));
    }

    // The filter area has slid in and shows the categories or an option panel.
    function openFilters() {
        mouseClick(filterButton());
        const area = named("filterArea");
        tryVerify(() => area.x + area.width === area.parent.width, 2000, "the filter area slides in");
        compare(Search.screen.CurrentState, "FilterOpen");
    }

    function closeFilters() {
        const shade = named("recipeShade");
        mouseClick(shade, 10, 10);
        tryVerify(() => !named("filterArea").visible, 2000, "the filter area slides out");
        compare(Search.screen.CurrentState, "FilterClosed");
    }

    function chooseCategory(button, panel) {
        mouseClick(named(button));
        tryVerify(() => named(panel).visible, 5000, panel + " shows");
        tryCompare(filterScroller(), "contentX", 240);
    }

    // A slow answer for the cuisines opens nothing once another category was tapped after it.
    function test_4b_aSlowAnswerOpensOnlyTheCategoryTappedLast() {
        Search.delayMetadata(600);
        openFilters();
        mouseClick(named("cuisinesFilterBtn"));
        mouseClick(named("prepTimeFilterBtn"));
        tryVerify(() => named("prepTimePnl").visible, 5000, "the prep time shows");
        tryVerify(() => named("cuisinesList").count > 0, 5000, "the cuisines have arrived");
        wait(50);
        verify(named("prepTimePnl").visible, "the prep time stays");
        verify(!named("cuisinesPnl").visible, "the cuisines stay closed");
        Search.delayMetadata(0);
        closeFilters();
    }

    // The chosen techniques are selected when their slow answer comes while another category
    // shows, so the next visit shows them chosen and a click on one does not take it away.
    function test_4c_aSlowAnswerStillSelectsTheChosenOptions() {
        const chosen = Search.chooseTechniques(2);
        compare(chosen.length, 2);
        Search.forgetMetadata();
        Search.delayMetadata(600);
        openFilters();
        const list = named("techniquesList");
        compare(list.count, 0, "the techniques are not loaded yet");
        mouseClick(named("techniquesFilterBtn"));
        mouseClick(named("prepTimeFilterBtn"));
        tryVerify(() => named("prepTimePnl").visible, 5000, "the prep time shows");
        tryCompare(filterScroller(), "contentX", 240);
        mouseClick(named("backFilterBtn"));
        tryCompare(filterScroller(), "contentX", 0);
        tryVerify(() => list.count > 0, 5000, "the techniques have arrived");
        Search.delayMetadata(0);
        chooseCategory("techniquesFilterBtn", "techniquesPnl");
        compare(Object.keys(list.selectedIds).sort(), chosen.slice().sort());
        let checked = [];
        for (let row = 0; row < list.count; ++row) {
            const item = list.itemAtIndex(row);
            if (item && item.checked) {
                checked.push(list.filterAt(row).Id);
            }
        }
        compare(checked.sort(), chosen.slice().sort());
        closeFilters();
    }

    function test_1_aTypedTermShowsSuggestionsThenTheFirstPageAndTheCount() {
        const box = named("controlsSearchBox");
        box.field.forceActiveFocus();
        verify(box.field.activeFocus, "the box has the keyboard");
        type("chicken");
        compare(box.text, "chicken");
        tryVerify(() => box.suggestionsOpen, 5000, "the suggestions open");
        verify(box.suggestionCount > 0);
        const before = Search.searches().length;
        testCase.searchStart = before;
        const grid = named("RecipeList");
        compare(grid.count, 0, "typing searches nothing");
        testCase.gridCounts = [];
        gridCountWatch.target = grid;
        keyClick(Qt.Key_Return);
        tryVerify(() => Search.screen.HasResults && !Search.screen.IsPotAnimationVisible, 5000, "the results arrive");
        // The search empties the list before the first page goes in.
        tryVerify(() => testCase.gridCounts.some(count => count > 0), 5000, "the grid fills");
        gridCountWatch.target = null;
        compare(testCase.gridCounts.find(count => count > 0), 15, "the first page fills the grid");
        compare(restarts(before).length, 1, restarts(before).join("\n"));
        compare(newSearches(before)[0], "GET /mapi/v6/recipes.mobile?adsSearch=0&q=chicken" + noPreferences + "&start=0&maxResult=15&requirePictures=0 HTTP/1.1");
        tryCompare(named("resultCountTxt"), "text", "40");
        tryVerify(() => named("animShade").visible, 2000, "the summary shows the counts");
    }

    function test_2_scrollingToTheEndLoadsTheNextPage() {
        const grid = named("RecipeList");
        grid.positionViewAtEnd();
        // The next page is the one asked for first; the grid may go on to the one after it,
        // as its cache buffer still reaches the end, before a poll sees 30.
        tryVerify(() => grid.count >= 30, 5000, "the next page is in");
        compare(newSearches(testCase.searchStart).slice(1, 2), ["GET /mapi/v6/recipes.mobile?adsSearch=0&q=chicken" + noPreferences + "&start=15&maxResult=15&requirePictures=0 HTTP/1.1"]);
    }

    function test_3_theDietSwitchSearchesAgainWithTheCooksDiet() {
        openFilters();
        chooseCategory("dietPrefBtn", "dietPrefPnl");
        const before = Search.searches().length;
        mouseClick(named("useDietPrefSwitch"));
        closeFilters();
        tryVerify(() => restarts(before).length > 0 && !Search.screen.IsPotAnimationVisible, 5000);
        compare(restarts(before), ["GET /mapi/v6/recipes.mobile?adsSearch=0&q=chicken&allowedDiet[]=387%5ELacto-ovo%20vegetarian" + "&start=0&maxResult=15&requirePictures=0 HTTP/1.1"]);
        // Closed on an option panel, the area opens next time at the categories.
        tryCompare(filterScroller(), "contentX", 0);
    }

    function test_4_releasingASliderOrPressingAKeyConfirmsItOnce() {
        openFilters();
        chooseCategory("tastesFilterBtn", "tastesPnl");
        const slider = named("saltySlider").children[1];
        const before = Search.searches().length;
        mousePress(slider, slider.width / 2, slider.height / 2);
        mouseMove(slider, slider.width * 0.8, slider.height / 2);
        mouseMove(slider, slider.width - 1, slider.height / 2);
        compare(newSearches(before).length, 0, "nothing is searched while the slider moves");
        verify(Search.screen.SaltyValue > 3, "moving writes the value at once");
        mouseRelease(slider, slider.width - 1, slider.height / 2);
        tryVerify(() => restarts(before).length > 0 && !Search.screen.IsPotAnimationVisible, 5000, "letting go searches");
        wait(200);
        compare(restarts(before).length, 1, restarts(before).join("\n"));
        verify(restarts(before)[0].includes("flavor.salty.min="), restarts(before)[0]);

        // A key press moves the slider by one step and searches once, as a drag does.
        const beforeKey = Search.searches().length;
        const value = Search.screen.SaltyValue;
        slider.forceActiveFocus();
        keyClick(Qt.Key_Left);
        compare(Search.screen.SaltyValue, value - 1);
        tryVerify(() => restarts(beforeKey).length > 0 && !Search.screen.IsPotAnimationVisible, 5000, "a key press searches");
        wait(200);
        compare(restarts(beforeKey).length, 1, restarts(beforeKey).join("\n"));
        closeFilters();
    }

    // The page keys take a tenth of the range, Home and End go to its ends, and a walk of
    // many key presses searches once, when the keys have settled.
    function test_4e_pageKeysTakeLargeStepsAndSettledKeysSearchOnce() {
        openFilters();
        chooseCategory("nutritionFilterBtn", "nutritionPnl");
        const row = named("caloriesSlider");
        const slider = row.children[1];
        slider.forceActiveFocus();
        const before = Search.searches().length;
        keyClick(Qt.Key_End);
        compare(Search.screen.CaloriesValue, 1100);
        keyClick(Qt.Key_PageDown);
        compare(Search.screen.CaloriesValue, 990);
        for (let i = 0; i < 6; ++i) {
            keyClick(Qt.Key_PageDown);
        }
        compare(Search.screen.CaloriesValue, 330);
        for (let i = 0; i < 4; ++i) {
            keyClick(Qt.Key_Right);
        }
        compare(Search.screen.CaloriesValue, 334);
        keyClick(Qt.Key_PageUp);
        compare(Search.screen.CaloriesValue, 444);
        compare(slider.value, 444);
        compare(newSearches(before).length, 0, "nothing is searched while the keys move it");
        tryVerify(() => restarts(before).length > 0 && !Search.screen.IsPotAnimationVisible, 5000, "the settled value searches");
        wait(700);
        compare(restarts(before).length, 1, restarts(before).join("\n"));
        verify(restarts(before)[0].includes("444"), restarts(before)[0]);
        const beforeHome = Search.searches().length;
        keyClick(Qt.Key_Home);
        compare(Search.screen.CaloriesValue, 0);
        keyClick(Qt.Key_PageDown);
        compare(Search.screen.CaloriesValue, 0);
        tryVerify(() => restarts(beforeHome).length > 0 && !Search.screen.IsPotAnimationVisible, 5000, "the start of the range searches");
        closeFilters();
    }

    // A key that leaves the value where it is (Left or Home at the start, Right or End at the
    // end) searches nothing once the keys have settled.
    function test_4f_aKeyThatMovesNothingSearchesNothing_data() {
        return [{
                "tag": "Left at the start",
                "end": Qt.Key_Home,
                "key": Qt.Key_Left
            }, {
                "tag": "Home at the start",
                "end": Qt.Key_Home,
                "key": Qt.Key_Home
            }, {
                "tag": "Right at the end",
                "end": Qt.Key_End,
                "key": Qt.Key_Right
            }, {
                "tag": "End at the end",
                "end": Qt.Key_End,
                "key": Qt.Key_End
            }];
    }

    function test_4f_aKeyThatMovesNothingSearchesNothing(data) {
        openFilters();
        chooseCategory("nutritionFilterBtn", "nutritionPnl");
        const slider = named("caloriesSlider").children[1];
        slider.forceActiveFocus();
        keyClick(data.end);
        tryVerify(() => !slider.movedByKeys, 5000, "the end is set");
        tryVerify(() => !Search.screen.IsPotAnimationVisible, 5000, "its search is done");
        const before = Search.searches().length;
        keyClick(data.key);
        verify(slider.movedByKeys, "the key is taken");
        tryVerify(() => !slider.movedByKeys, 5000, "the keys settle");
        wait(200);
        compare(newSearches(before).length, 0, newSearches(before).join("\n"));
        closeFilters();
    }

    // Once the panel starts to close it takes no keys: an arrow on the slider it leaves moves
    // nothing and searches nothing the user would not see.
    function test_4g_theClosingPanelTakesNoKeys() {
        openFilters();
        chooseCategory("prepTimeFilterBtn", "prepTimePnl");
        const slider = named("prepTimeSlider").children[1];
        slider.forceActiveFocus();
        const value = Search.screen.PrepTimeValue;
        const before = Search.searches().length;
        mouseClick(named("recipeShade"), 10, 10);
        compare(Search.screen.CurrentState, "FilterClosed");
        verify(named("filterArea").visible, "the panel is still sliding out");
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Left);
        keyClick(Qt.Key_Left);
        compare(Search.screen.PrepTimeValue, value);
        tryVerify(() => !named("filterArea").visible, 2000, "the filter area slides out");
        tryVerify(() => !slider.movedByKeys, 5000);
        compare(restarts(before).length, 0, restarts(before).join("\n"));
    }

    // A value the view model sets (a confirmed reset) moves the slider the user moved before.
    function test_4d_aResetMovesTheSliderBack() {
        openFilters();
        chooseCategory("tastesFilterBtn", "tastesPnl");
        const row = named("saltySlider");
        const slider = row.children[1];
        const moved = Search.screen.SaltyValue;
        compare(slider.value, moved, "the slider shows the value it was moved to");
        mouseClick(findChild(named("tastesPnl"), "resetButton"));
        tryVerify(() => Search.resetQuestion().length > 0, 2000, "the reset asks first");
        Search.confirmReset();
        tryVerify(() => Search.screen.SaltyValue !== moved, 2000, "the reset sets the default");
        tryCompare(slider, "value", Search.screen.SaltyValue);
        compare(findChild(row, "sliderValue").text, Search.screen.SaltyValue + " of " + slider.to);
        closeFilters();
    }

    function test_5_theChosenCoursesArePreselected() {
        const chosen = Search.chooseCourses(2);
        compare(chosen.length, 2);
        openFilters();
        chooseCategory("coursesFilterBtn", "coursesPnl");
        const list = named("coursesList");
        compare(Object.keys(list.selectedIds).sort(), chosen.slice().sort());
        let checked = 0;
        for (let row = 0; row < list.count; ++row) {
            const item = list.itemAtIndex(row);
            if (item && item.checked) {
                ++checked;
                verify(chosen.includes(list.filterAt(row).Id));
            }
        }
        compare(checked, 2);
        closeFilters();
    }

    function test_6_aConfirmedResetClearsTheOptionList() {
        openFilters();
        chooseCategory("cuisinesFilterBtn", "cuisinesPnl");
        const list = named("cuisinesList");
        tryVerify(() => list.count > 0, 5000, "the cuisines arrive");
        mouseClick(list.itemAtIndex(0));
        verify(list.itemAtIndex(0).checked);
        compare(Object.keys(list.selectedIds).length, 1);
        mouseClick(findChild(named("cuisinesPnl"), "resetButton"));
        tryVerify(() => Search.resetQuestion() === "Are you sure you want to reset your cuisine filters?", 2000);
        Search.confirmReset();
        tryVerify(() => Object.keys(list.selectedIds).length === 0, 2000, "the reset clears the list");
        verify(!list.itemAtIndex(0).checked);
        compare(Search.screen.CuisinesText, "");
        closeFilters();
    }
}
