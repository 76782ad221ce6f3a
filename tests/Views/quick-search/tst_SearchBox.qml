import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Views
import SearchTest

TestCase {
    id: testCase

    name: "SearchBox"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component {
        id: boxComponent

        SearchBox {
            width: 400
            placeholder: "Add an ingredient"
        }
    }

    function make() {
        const viewModel = Search.newSearchBox();
        const box = createTemporaryObject(boxComponent, testCase, {
                "viewModel": viewModel
            });
        verify(box);
        return box;
    }

    function test_openingShowsTheBoxWithTheCaretAtTheEnd() {
        const box = make();
        box.viewModel.SearchTerm = "basil";
        verify(!findChild(box, "contentGrid").visible);
        box.viewModel.Open();
        const field = findChild(box, "autoSuggestBox").field;
        verify(findChild(box, "contentGrid").visible);
        verify(field.activeFocus);
        compare(field.text, "basil");
        compare(field.cursorPosition, 5);
    }

    function test_closingGivesTheFocusToTheClearButton() {
        const box = make();
        box.viewModel.Open();
        box.viewModel.Close();
        verify(!findChild(box, "contentGrid").visible);
        verify(findChild(box, "clearTextButton").activeFocus);
    }

    function test_typingAsksForIngredientsAndAChoiceIsTheTerm() {
        const box = make();
        box.viewModel.Open();
        const suggest = findChild(box, "autoSuggestBox");
        for (const letter of "chick") {
            keyClick(letter);
        }
        compare(box.viewModel.SearchTerm, "chick");
        tryVerify(() => suggest.suggestionsOpen, 5000, "the ingredient suggestions open");
        const spy = createTemporaryObject(signalSpyComponent, testCase, {
                "target": box.viewModel,
                "signalName": "SearchTermSelected"
            });
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Return);
        compare(spy.count, 1);
        verify(box.viewModel.SearchTerm.toLowerCase().includes("chick"));
        compare(suggest.text, box.viewModel.SearchTerm);
    }

    function test_theClearButtonEmptiesTheTextAndKeepsTheKeyboard() {
        const box = make();
        box.viewModel.Open();
        box.viewModel.SearchTerm = "sage";
        mouseClick(findChild(box, "clearTextButton"));
        compare(box.viewModel.SearchTerm, "");
        compare(findChild(box, "autoSuggestBox").text, "");
        verify(findChild(box, "autoSuggestBox").field.activeFocus);
    }

    function test_escapeCloses() {
        const box = make();
        box.viewModel.Open();
        keyClick(Qt.Key_Escape);
        verify(!box.viewModel.IsOpen);
    }

    Component {
        id: signalSpyComponent

        SignalSpy {
        }
    }
}
