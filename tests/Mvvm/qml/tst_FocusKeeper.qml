import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Mvvm

// The window keeps the keyboard on what a frame's page shows: a part that goes hands it to
// its opener, else to the page's initial focus, else to its first control.
TestCase {
    id: testCase

    name: "FocusKeeper"
    width: 400
    height: 400
    visible: true
    when: windowShown

    StackView {
        id: view

        anchors.fill: parent

        Frame {
            id: frame

            stackView: view
        }
    }

    function init() {
        verify(frame.Navigate("Orzola.Views.FocusPage"));
        tryCompare(view, "busy", false);
    }

    function test_aPartThatGoesHandsTheKeyboardOn_data() {
        return [{
                "tag": "hidden, to its opener",
                "go": page => page.panel.visible = false,
                "heir": "opener"
            }, {
                "tag": "disabled, to its opener",
                "go": page => page.panel.enabled = false,
                "heir": "opener"
            }, {
                "tag": "its opener hidden too, to the initial focus",
                "go": page => {
                    page.opener.visible = false;
                    page.declaresInitialFocus = true;
                    page.panel.visible = false;
                },
                "heir": "initial"
            }, {
                "tag": "its opener hidden too, to the first control",
                "go": page => {
                    page.opener.visible = false;
                    page.panel.visible = false;
                },
                "heir": "first"
            }];
    }

    function test_aPartThatGoesHandsTheKeyboardOn(data) {
        const page = frame.Content;
        page.inPanel.forceActiveFocus(Qt.TabFocusReason);
        verify(page.inPanel.activeFocus);
        data.go(page);
        tryVerify(() => page[data.heir].activeFocus);
    }

    // Moved after a key the control shows its ring; after a click, not.
    function test_theHeirIsRingedWhenAKeyMovedIt_data() {
        return [{
                "tag": "key",
                "byKey": true
            }, {
                "tag": "click",
                "byKey": false
            }];
    }

    function test_theHeirIsRingedWhenAKeyMovedIt(data) {
        const page = frame.Content;
        page.inPanel.forceActiveFocus(Qt.TabFocusReason);
        if (data.byKey) {
            keyClick(Qt.Key_Escape);
        } else {
            mouseClick(page.inPanel);
        }
        tryVerify(() => page.opener.activeFocus);
        compare(page.opener.visualFocus, data.byKey);
    }

    // A page that places the keyboard itself as its part goes keeps it there.
    function test_theKeyboardPlacedByThePageStays() {
        const page = frame.Content;
        page.inPanel.forceActiveFocus(Qt.TabFocusReason);
        page.panel.visible = false;
        page.initial.forceActiveFocus(Qt.TabFocusReason);
        // The keeper looks once the bindings have run, on the next pass of the event loop.
        wait(0);
        verify(page.initial.activeFocus);
    }
}
