import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Views
import SearchTest

TestCase {
    id: testCase

    name: "SearchHeader"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: headerComponent

        PageHeader {
            width: 800
            isSearchVisible: true
            title: "Search"
        }
    }

    function init() {
        Search.reset();
    }

    function loadedHeader() {
        const header = createTemporaryObject(headerComponent, testCase);
        tryVerify(() => header.IsListening, 1000, "the header listens once loaded");
        return header;
    }

    function findNamed(parent, name) {
        return findChild(parent, name);
    }

    function type(text) {
        for (const letter of text) {
            keyClick(letter);
        }
    }

    function test_typingShowsSuggestionsAndEnterSubmitsTheOneWalkedTo() {
        const header = loadedHeader();
        const box = findNamed(header, "controlsSearchBox");
        box.field.forceActiveFocus();
        type("chicken");
        tryVerify(() => box.suggestionsOpen, 5000, "the suggestions open");
        verify(box.suggestionCount > 0);
        compare(Search.lastSearch(), "chicken");
        const first = header.Suggestions[0];
        verify(first !== "chicken");
        keyClick(Qt.Key_Down);
        compare(box.highlightedIndex, 0);
        keyClick(Qt.Key_Return);
        compare(Search.submissions, [first]);
        verify(!box.suggestionsOpen);
        compare(box.text, first);
        compare(Search.lastSearch(), first);
    }

    function test_aClickedSuggestionIsSubmittedOnce() {
        const header = loadedHeader();
        const box = findNamed(header, "controlsSearchBox");
        box.field.forceActiveFocus();
        type("roast");
        tryVerify(() => box.suggestionsOpen, 5000);
        const list = findNamed(box, "suggestionsList");
        verify(list);
        const chosen = header.Suggestions[0];
        mouseClick(list.itemAtIndex(0));
        // Enter right after the click would submit the same choice again, inside the guard.
        box.choose(chosen);
        compare(Search.submissions, [chosen]);
    }

    function test_escapeClosesTheSuggestionsAndEmptySuggestionsCloseTheList() {
        const header = loadedHeader();
        const box = findNamed(header, "controlsSearchBox");
        box.field.forceActiveFocus();
        type("chicken");
        tryVerify(() => box.suggestionsOpen, 5000);
        keyClick(Qt.Key_Escape);
        verify(!box.suggestionsOpen);
        type("xxxx");
        tryVerify(() => box.suggestionCount === 0, 5000);
        verify(!box.suggestionsOpen);
    }

    function test_typedTextIsSubmittedWithoutAChoice() {
        const header = loadedHeader();
        const box = findNamed(header, "controlsSearchBox");
        box.field.forceActiveFocus();
        type("tart");
        keyClick(Qt.Key_Return);
        compare(Search.submissions, ["tart"]);
        verify(!box.field.activeFocus);
    }
}
