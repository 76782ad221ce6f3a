import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// Adding the ingredients the user avoids: a search box with the service's ingredient
// suggestions above the list so far. A pick is added and saved at once.
SettingsScaffold {
    id: page

    required property AddDislikedIngredientViewModel viewModel
    readonly property SearchBoxViewModel searchBox: viewModel.SearchBoxViewModel

    heading: "Ingredients to avoid"
    subtitle: "Search for an ingredient and pick it: recipes with it stay out of your searches and your home feed."

    SettingsSection {
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true

            TextField {
                id: searchField

                objectName: "ingredientSearch"
                placeholderText: "Search for an ingredient"
                leftPadding: Theme.spacingLarge + Theme.iconSize + Theme.spacing
                Layout.fillWidth: true
                Layout.margins: Theme.spacingLarge
                Accessible.name: "Search for an ingredient"
                inputMethodHints: Qt.ImhNoPredictiveText
                focus: page.searchBox.IsOpen
                // Two-way: the box's text is the view model's term.
                text: page.searchBox.SearchTerm
                onTextEdited: page.searchBox.SearchTerm = text
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Down && suggestions.count > 0) {
                        suggestions.currentIndex = 0;
                        suggestions.forceActiveFocus();
                        event.accepted = true;
                    }
                }
                Keys.onReleased: event => page.searchBox.KeyUp(event.key)

                Icon {
                    name: "search"
                    color: Theme.secondaryForeground
                    anchors.verticalCenter: parent.verticalCenter
                    x: Theme.spacing
                }
            }

            ListView {
                id: suggestions

                objectName: "suggestions"
                model: page.searchBox.Suggestions
                visible: page.searchBox.IsOpen && count > 0
                interactive: false
                implicitHeight: contentHeight
                keyNavigationEnabled: true
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? contentHeight : 0
                Layout.bottomMargin: visible ? Theme.spacing : 0
                Accessible.name: "Suggested ingredients"

                delegate: ItemDelegate {
                    required property string item
                    required property int index

                    width: ListView.view.width
                    text: item
                    highlighted: ListView.isCurrentItem && suggestions.activeFocus
                    leftPadding: Theme.spacingLarge + Theme.iconSize + Theme.spacing
                    Accessible.name: item
                    onClicked: page.searchBox.SelectSuggestion(item)
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }
                Keys.onReturnPressed: if (currentItem) currentItem.clicked()
                Keys.onEnterPressed: if (currentItem) currentItem.clicked()
                Keys.onUpPressed: event => {
                    if (currentIndex === 0)
                        searchField.forceActiveFocus();
                    else
                        decrementCurrentIndex();
                }
            }
        }
    }

    SettingsSection {
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true

            Label {
                text: "Your list"
                color: Theme.foreground
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
                Accessible.role: Accessible.Heading
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingLarge
                Layout.rightMargin: Theme.spacingLarge
                Layout.topMargin: Theme.spacingLarge
            }

            DislikedIngredientList {
                objectName: "dislikedIngredients"
                model: page.viewModel.DislikedIngredients
                emptyText: "Nothing here yet. Pick an ingredient above to keep it out of your recipes."
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingSmall
                Layout.bottomMargin: Theme.spacing
                onDeleteRequested: ingredient => page.viewModel.DeleteIngredient(ingredient)
            }
        }
    }
}
