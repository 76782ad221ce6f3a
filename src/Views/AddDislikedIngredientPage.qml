import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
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

    // The box takes the keyboard once the screen has loaded the list.
    readonly property bool boxOpen: searchBox.IsOpen

    Frame.initialFocus: boxOpen ? searchField.field : null
    onBoxOpenChanged: if (boxOpen)
        searchField.field.forceActiveFocus()
    Component.onCompleted: if (boxOpen)
        searchField.field.forceActiveFocus()

    SettingsSection {
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true

            DislikedIngredientsSearchBox {
                id: searchField

                suggestions: page.searchBox.Suggestions
                // Two-way: the box's text is the view model's term.
                text: page.searchBox.SearchTerm
                Layout.fillWidth: true
                Layout.margins: Theme.spacingLarge
                onTextEdited: page.searchBox.SearchTerm = text
                onKeyReleased: key => page.searchBox.KeyUp(key)
                onCleared: page.searchBox.ClearText()
                // Only the service's names: Enter on typed text alone adds nothing.
                onQuerySubmitted: (queryText, chosenSuggestion) => {
                    if (chosenSuggestion.length > 0)
                        page.searchBox.SelectSuggestion(chosenSuggestion);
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
