import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// A search box of its own view model: closed it is a bar that opens it; open it has a back
// button, the text box and the suggestions under it. The view model keeps the term, the
// suggestions and whether the box is open; the keyboard follows that.
FocusScope {
    id: control

    required property SearchBoxViewModel viewModel
    property string placeholder: "Search"

    objectName: "layoutRoot"
    implicitWidth: 360
    implicitHeight: 48

    function toggleContentGridVisibility(isOpen: bool) {
        contentGrid.visible = isOpen;
        if (isOpen) {
            autoSuggestBox.field.forceActiveFocus();
            autoSuggestBox.field.select(autoSuggestBox.text.length, autoSuggestBox.text.length);
        } else {
            // Takes the keyboard from the text box, which also dismisses an on-screen one.
            clearTextButton.forceActiveFocus();
        }
    }

    Component.onCompleted: {
        autoSuggestBox.text = viewModel.SearchTerm ?? "";
        toggleContentGridVisibility(viewModel.IsOpen);
    }

    // The view model's state, under names this control can react to.
    readonly property bool isOpen: viewModel.IsOpen
    readonly property string searchTerm: viewModel.SearchTerm ?? ""

    onIsOpenChanged: toggleContentGridVisibility(isOpen)
    onSearchTermChanged: {
        if (autoSuggestBox.text !== searchTerm) {
            autoSuggestBox.text = searchTerm;
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
        radius: Theme.cornerRadius
        border.color: Theme.divider
    }

    // Closed: the place where the box opens.
    ItemDelegate {
        id: placeholderText

        objectName: "placeholderText"
        anchors.left: parent.left
        anchors.right: clearTextButton.left
        height: parent.height
        visible: !contentGrid.visible
        Accessible.name: control.placeholder
        onClicked: control.viewModel.Open()

        contentItem: RowLayout {
            spacing: Theme.spacing

            Icon {
                name: "search"
                color: Theme.secondaryForeground
            }

            Label {
                text: control.viewModel.HasSearchTerm ? control.viewModel.SearchTerm : control.placeholder
                color: control.viewModel.HasSearchTerm ? Theme.foreground : Theme.secondaryForeground
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    RowLayout {
        id: contentGrid

        objectName: "contentGrid"
        anchors.left: parent.left
        anchors.right: clearTextButton.left
        height: parent.height
        spacing: 0
        visible: false

        IconButton {
            id: backButton

            objectName: "backButton"
            Accessible.name: "Back"
            Layout.preferredWidth: control.height
            Layout.preferredHeight: control.height
            onClicked: control.viewModel.Close()

            iconName: "arrow_back"
        }

        AutoSuggestBox {
            id: autoSuggestBox

            objectName: "autoSuggestBox"
            placeholderText: control.placeholder
            showClearButton: false
            suggestions: control.viewModel.Suggestions
            popupX: -x
            popupWidth: control.width
            Layout.fillWidth: true
            Layout.fillHeight: true

            onTextEdited: control.viewModel.SearchTerm = text
            onQuerySubmitted: (queryText, chosenSuggestion) => {
                if (chosenSuggestion.length > 0) {
                    control.viewModel.SelectSuggestion(chosenSuggestion);
                } else {
                    control.viewModel.KeyUp(Qt.Key_Return);
                }
            }
            onKeyReleased: key => {
                if (key !== Qt.Key_Return && key !== Qt.Key_Enter && key !== Qt.Key_Escape) {
                    control.viewModel.KeyUp(key);
                }
            }
            consumesEscape: true
            onEscapePressed: control.viewModel.Close()
        }
    }

    IconButton {
        id: clearTextButton

        objectName: "clearTextButton"
        anchors.right: parent.right
        width: height
        height: parent.height
        Accessible.name: "Clear"
        onClicked: {
            control.viewModel.ClearText();
            autoSuggestBox.field.forceActiveFocus();
        }

        iconName: "close"
        iconColor: Theme.secondaryForeground
    }
}
