pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import Orzola.Views

// A text box with a clear button and a list of suggestions under it. Up and Down walk the
// suggestions, Enter submits the one walked to (or the typed text), a click submits the one
// clicked, Escape closes the list. The list opens when suggestions arrive and closes when
// there are none. `textEdited` tells edits of the user from changes made in code.
FocusScope {
    id: box

    property alias text: field.text
    property alias placeholderText: field.placeholderText
    // Texts: a string list or a model of strings.
    property var suggestions: []
    property real popupWidth: width
    property real popupX: 0
    property bool showClearButton: true
    // Whether Escape with no suggestions shown stops here.
    property bool consumesEscape: false
    readonly property alias field: field
    readonly property bool suggestionsOpen: popup.opened
    readonly property int suggestionCount: suggestionList.count
    readonly property alias highlightedIndex: suggestionList.currentIndex

    // chosenSuggestion is empty when the typed text is submitted.
    signal querySubmitted(string queryText, string chosenSuggestion)
    signal textEdited
    signal cleared
    signal keyReleased(int key)
    // Escape while no suggestions are shown.
    signal escapePressed

    function closeSuggestions() {
        popup.close();
    }

    // Open while there are suggestions for the box being typed in; closed when there are none.
    function syncPopup() {
        if (suggestionList.count === 0) {
            popup.close();
        } else if (field.activeFocus && !popup.opened) {
            popup.open();
        }
    }

    function moveHighlight(step: int) {
        if (suggestionList.count === 0) {
            return;
        }
        if (!popup.opened) {
            popup.open();
        }
        const next = suggestionList.currentIndex + step;
        suggestionList.currentIndex = Math.max(-1, Math.min(suggestionList.count - 1, next));
    }

    function submit() {
        const chosen = popup.opened && suggestionList.currentIndex >= 0 ? (suggestionList.itemAtIndex(suggestionList.currentIndex) as ItemDelegate).text : "";
        choose(chosen);
    }

    function choose(suggestion: string) {
        popup.close();
        if (suggestion.length > 0) {
            field.text = suggestion;
        }
        box.querySubmitted(field.text, suggestion);
    }

    implicitWidth: 320
    implicitHeight: 40

    onSuggestionsChanged: popupSync.restart()

    // Once per pass of the event loop, however often the suggestions changed in it.
    Timer {
        id: popupSync

        interval: 0
        onTriggered: box.syncPopup()
    }

    TextField {
        id: field

        objectName: "searchTextBox"
        anchors.fill: parent
        rightPadding: clearButton.visible ? clearButton.width + Theme.spacing : Theme.spacing
        selectByMouse: true
        Accessible.name: placeholderText.length > 0 ? placeholderText : "Search"

        onTextEdited: box.textEdited()
        onAccepted: box.submit()

        // A box focused on arrival or by a click shows its caret; one reached by Tab its ring.
        FocusRing {
            shown: field.activeFocus && (field.focusReason === Qt.TabFocusReason || field.focusReason === Qt.BacktabFocusReason)
            radius: Theme.cornerRadius
        }

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Down) {
                box.moveHighlight(1);
                event.accepted = true;
            } else if (event.key === Qt.Key_Up) {
                box.moveHighlight(-1);
                event.accepted = true;
            } else if (event.key === Qt.Key_Escape && popup.opened) {
                popup.close();
                event.accepted = true;
            } else if (event.key === Qt.Key_Escape) {
                box.escapePressed();
                // Otherwise Escape goes on to the shell, which goes back.
                event.accepted = box.consumesEscape;
            }
        }
        Keys.onReleased: event => box.keyReleased(event.key)
    }

    IconButton {
        id: clearButton

        objectName: "clearTextButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: height
        height: parent.height
        visible: box.showClearButton && field.text.length > 0
        Accessible.name: "Clear"

        iconName: "close"
        iconColor: Theme.secondaryForeground
        iconSize: Theme.iconSize - 4

        onClicked: {
            field.clear();
            field.forceActiveFocus();
            box.textEdited();
            box.cleared();
        }
    }

    Popup {
        id: popup

        x: box.popupX
        y: box.height
        width: box.popupWidth
        padding: 0
        // The box keeps the keyboard: Up, Down and Enter reach it while the list is open.
        focus: false
        closePolicy: Popup.CloseOnPressOutsideParent
        implicitHeight: Math.min(suggestionList.contentHeight, 6 * 44)

        onClosed: suggestionList.currentIndex = -1

        contentItem: AlternatingRowListView {
            id: suggestionList

            objectName: "suggestionsList"
            clip: true
            model: box.suggestions
            currentIndex: -1
            keyNavigationEnabled: false
            Accessible.name: "Suggestions"

            // A new list of suggestions makes the view walk to its first entry; nothing is
            // walked to until Up or Down.
            onModelChanged: currentIndex = -1

            onCountChanged: {
                // Nothing is walked to until Up or Down says so.
                currentIndex = -1;
                box.syncPopup();
            }

            delegate: ItemDelegate {
                // A string list gives modelData, a collection of the view models its item.
                required property var model

                width: ListView.view.width
                height: 44
                // Interpreted: the entries are any list (QVariant).
                text: String(model.item !== undefined ? model.item : model.modelData)
                highlighted: ListView.isCurrentItem
                Accessible.name: text
                onClicked: box.choose(text)
            }
        }
    }
}
