import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// The bar at the top of a page. With isSearchVisible it is the search bar: the search box
// with suggestions, the filter button (orange while filters are set) and, for a few seconds
// after a new search, a summary of the filters and results.
PageHeaderBase {
    id: header

    implicitHeight: Theme.topBarHeight
    implicitWidth: 640

    onSearchTextReset: text => controlsSearchBox.text = text
    // The title is read once, when the header is made.
    Component.onCompleted: pageTitle.text = header.title

    readonly property Item searchField: controlsSearchBox.field
    readonly property Item filterButton: filterPnl

    // Typing goes to the search box from now on, replacing the text it holds.
    function focusSearchBox(reason: int) {
        if (controlsSearchBox.field.activeFocus) {
            controlsSearchBox.field.selectAll();
        } else {
            controlsSearchBox.field.forceActiveFocus(reason);
        }
    }

    // The keyboard in the search box with the caret after its text, nothing selected (its
    // focus selects all, the caret at the end).
    function placeCaretInSearchBox() {
        controlsSearchBox.field.forceActiveFocus(Qt.OtherFocusReason);
        controlsSearchBox.field.deselect();
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
    }

    RowLayout {
        anchors.fill: parent
        // Without its menu button the header's first control lines up with the page's content.
        anchors.leftMargin: splitViewToggle.visible ? Theme.spacingSmall : Theme.spacingLarge
        anchors.rightMargin: Theme.spacing
        spacing: Theme.spacing

        IconButton {
            id: splitViewToggle

            objectName: "splitViewToggle"
            visible: !header.shellShowsMenuButton()
            Accessible.name: "Menu"
            Layout.preferredWidth: Theme.topBarHeight - Theme.spacing
            Layout.preferredHeight: Theme.topBarHeight - Theme.spacing
            onClicked: header.splitViewToggle_Click()

            iconName: "menu"
        }

        Label {
            id: pageTitle

            objectName: "pageTitle"
            visible: !header.isSearchVisible
            color: Theme.foreground
            font.pixelSize: Theme.fontTitle
            font.bold: true
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Layout.fillWidth: true
        }

        AutoSuggestBox {
            id: controlsSearchBox

            objectName: "controlsSearchBox"
            visible: header.isSearchVisible
            placeholderText: "Search recipes"
            suggestions: header.Suggestions
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignVCenter

            onTextEdited: header.controlsSearchBox_TextChanged(text)
            onQuerySubmitted: (queryText, chosenSuggestion) => {
                // Submitting takes the keyboard from the box, on to the control beside it.
                filterPnl.forceActiveFocus(Qt.OtherFocusReason);
                header.controlsSearchBox_QuerySubmitted(queryText, chosenSuggestion);
            }

            Connections {
                target: controlsSearchBox.field

                function onActiveFocusChanged() {
                    const field = controlsSearchBox.field;
                    if (!field.activeFocus) {
                        return;
                    }
                    const reason = field.focusReason;
                    // As in a desktop line edit, text reached by keys or on arrival is replaced
                    // by what is typed; a click places the cursor.
                    if (reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason || reason === Qt.ShortcutFocusReason || reason === Qt.OtherFocusReason) {
                        field.selectAll();
                    }
                    // Only the user's own move to the box closes the filters, not the page
                    // placing the keyboard there.
                    if (reason === Qt.MouseFocusReason || reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason || reason === Qt.ShortcutFocusReason) {
                        header.controlsSearchBox_GotFocus();
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }

        ToolButton {
            id: filterPnl

            objectName: "filterPnl"
            visible: header.isSearchVisible
            checkable: false
            Accessible.name: header.IsFilterOrange ? "Filters (" + header.FilterCountText + " set)" : "Filters"
            Layout.preferredWidth: Theme.topBarHeight - Theme.spacing
            Layout.preferredHeight: Theme.topBarHeight - Theme.spacing
            onClicked: header.filterBtn_Tapped()

            background: Rectangle {
                radius: height / 2
                color: header.IsFilterOrange ? Theme.accent : (filterPnl.hovered ? Theme.hoverBackground : "transparent")
            }

            contentItem: Icon {
                objectName: "filterImg"
                name: "filter_list"
                color: header.IsFilterOrange ? Theme.accentForeground : Theme.foreground
            }

            FocusRing {
                radius: height / 2
            }
        }
    }

    // The summary slides in beside the filter button, over the end of the box where the bar
    // is narrow.
    Rectangle {
        id: animShade

        objectName: "animShade"
        visible: header.isSearchVisible && filterTxtPnl.opacity > 0
        anchors.right: parent.right
        anchors.rightMargin: Theme.topBarHeight
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 1
        width: filterTxtPnl.width + 2 * Theme.spacingLarge
        color: Theme.surface
        opacity: filterTxtPnl.opacity
        clip: true

        Row {
            id: filterTxtPnl

            objectName: "filterTxtPnl"
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.spacingLarge
            spacing: Theme.spacingLarge
            opacity: 0
            transform: Translate {
                id: filterPnlTransform

                x: filterTxtPnl.width
            }

            Row {
                spacing: Theme.spacingSmall
                anchors.verticalCenter: parent.verticalCenter

                Label {
                    id: filterCountTxt

                    objectName: "filterCountTxt"
                    text: header.FilterCountText
                    color: header.IsFilterOrange ? Theme.accent : Theme.foreground
                    font.pixelSize: Theme.fontSubtitle
                    font.bold: true
                }

                Label {
                    id: filterTxt

                    objectName: "filterTxt"
                    text: header.FilterText
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontSmall
                    anchors.baseline: filterCountTxt.baseline
                }
            }

            Row {
                spacing: Theme.spacingSmall
                anchors.verticalCenter: parent.verticalCenter

                Label {
                    id: resultCountTxt

                    objectName: "resultCountTxt"
                    text: header.ResultCountText
                    color: Theme.foreground
                    font.pixelSize: Theme.fontSubtitle
                    font.bold: true
                }

                Label {
                    id: resultTxt

                    objectName: "resultTxt"
                    text: header.ResultText
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontSmall
                    anchors.baseline: resultCountTxt.baseline
                }
            }

            states: State {
                name: "shown"
                when: header.IsFilterSummaryShown

                PropertyChanges {
                    filterTxtPnl.opacity: 1
                    filterPnlTransform.x: 0
                }
            }

            transitions: [
                Transition {
                    to: "shown"

                    NumberAnimation {
                        properties: "opacity,x"
                        duration: 300
                        easing.type: Easing.OutQuad
                    }
                },
                Transition {
                    from: "shown"

                    NumberAnimation {
                        properties: "opacity,x"
                        duration: 300
                        easing.type: Easing.InQuad
                    }
                }
            ]
        }
    }
}
