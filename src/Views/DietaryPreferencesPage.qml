pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The diet and allergy catalogues with the user's choices marked, and the ingredients the
// user avoids. The page is kept between visits; the marks follow the view model's lists.
SettingsScaffold {
    id: page

    required property DietaryPreferencesViewModel viewModel

    Frame.cacheMode: Frame.Required
    Frame.onReloadRequested: page.viewModel.Reload()
    // A chip's press changes the user's choices; adding an ingredient opens a page first.
    Frame.initialFocus: addIngredient

    heading: "Dietary Preferences"
    subtitle: page.viewModel.IsUserLoggedIn ? "Searches and your home feed respect what you choose here." : "Sign in to choose the diets and allergies your recipes respect."

    component CatalogueSection: SettingsSection {
        id: section

        property alias title: sectionTitle.text
        property alias description: sectionDescription.text
        property alias model: chips.model
        property var chosen: []

        signal chipClicked(var item)

        ColumnLayout {
            spacing: Theme.spacing
            Layout.fillWidth: true
            Layout.margins: Theme.spacingLarge

            Label {
                id: sectionTitle

                color: Theme.foreground
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
                Accessible.role: Accessible.Heading
                Layout.fillWidth: true
            }

            Label {
                id: sectionDescription

                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            Flow {
                spacing: Theme.spacing
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingSmall

                Repeater {
                    id: chips

                    delegate: PreferenceChip {
                        required property var item

                        text: TemplateSelectors.MemberText(item, "NameFromResource")
                        // Interpreted: the item is any preference (var).
                        selected: section.chosen.indexOf(item.Id) >= 0
                        onClicked: section.chipClicked(item)
                    }
                }
            }
        }
    }

    CatalogueSection {
        objectName: "dietsList"
        title: "Diets"
        description: "Only recipes that fit every diet you choose."
        model: page.viewModel.Diets
        chosen: page.viewModel.UserDiets
        onChipClicked: item => page.viewModel.DietItemClick(item)
    }

    CatalogueSection {
        objectName: "allergiesList"
        title: "Allergies"
        description: "Recipes with these allergens are left out."
        model: page.viewModel.Allergies
        chosen: page.viewModel.UserAllergies
        onChipClicked: item => page.viewModel.AllergyItemClick(item)
    }

    SettingsSection {
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true

            Label {
                text: "Ingredients you avoid"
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
                emptyText: "No ingredients to avoid yet. Add the ones you'd rather not find in your recipes."
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingSmall
                onDeleteRequested: ingredient => page.viewModel.DeleteIngredient(ingredient)
            }

            SettingsEntry {
                id: addIngredient

                objectName: "addIngredient"
                text: "Add an ingredient"
                description: "Pick from the ingredients of our recipes"
                iconName: "add"
                onClicked: page.viewModel.GoToAddDislikedIngredient()
            }
        }
    }
}
