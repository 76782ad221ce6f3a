pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// The ingredients tab: the servings the lines are scaled to (a tap asks for another number)
// and the lines, in the measure system of the settings.
Pane {
    id: view

    required property RecipeIngredientsViewModel viewModel

    // Null for a moment when the screen replaces its recipe before this view goes.
    readonly property int servings: viewModel ? viewModel.NumberOfServings : 0
    readonly property string servingsText: viewModel ? viewModel.ServingsText : ""

    padding: 0
    background: Rectangle {
        color: Theme.surface
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Button {
            id: servingsButton

            objectName: "servingsButton"
            flat: true
            text: view.servings + " " + (view.servingsText.length > 0 ? view.servingsText : (view.servings === 1 ? "SERVING" : "SERVINGS"))
            Accessible.name: "Change the number of servings, now " + view.servings

            FocusRing {
                shown: servingsButton.visualFocus
            }
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacing
            onClicked: if (view.viewModel)
                view.viewModel.ChangeServings()
            contentItem: RowLayout {
                spacing: Theme.spacing

                Icon {
                    name: "restaurant"
                    color: Theme.accent
                    size: 20
                }

                Label {
                    text: servingsButton.text
                    color: Theme.accent
                    font.pixelSize: Theme.fontSubtitle
                    font.bold: true
                }

                Icon {
                    name: "expand_more"
                    color: Theme.accent
                    size: 20
                }
            }
        }

        AlternatingRowListView {
            id: lines

            objectName: "ingredientLines"
            model: view.viewModel ? view.viewModel.Ingredients : null
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            alternatingRowBackground: Theme.accentRowTint
            // One stop for the whole list; the arrow keys walk its lines.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: "Ingredients"
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: ScrollBar {
            }

            delegate: ItemDelegate {
                id: line

                required property IngredientViewModel item
                required property int index

                width: ListView.view.width
                // A line without a unit has two spaces where the unit would be. Interpreted: 6.4
                // compiles no regular expression.
                text: item ? item.DisplayLine.replace(/ {2,}/g, " ") : ""
                hoverEnabled: false
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    color: lines.rowBackgroundAt(line.index)

                    FocusRing {
                        shown: line.ListView.view.activeFocus && line.ListView.isCurrentItem
                    }
                }
                contentItem: Label {
                    leftPadding: Theme.spacing
                    rightPadding: Theme.spacing
                    text: line.text
                    color: Theme.foreground
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.Wrap
                }
            }

            Label {
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spacingExtraLarge
                visible: lines.count === 0
                text: "This recipe lists no ingredients."
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontBody
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
