import QtQuick
import Orzola.ViewModels
import Orzola.Mvvm
import Orzola.Views

// The settings menu.
SettingsScaffold {
    id: page

    required property SettingsViewModel viewModel

    heading: "Settings"
    Frame.initialFocus: myAccountEntry
    subtitle: "Your account, your tastes and everything about Orzola."

    SettingsSection {
        SettingsEntry {
            id: myAccountEntry

            text: "My Account"
            description: "Sign in, your profile and signing out"
            iconName: "person"
            onClicked: page.viewModel.NavigateSubPage("MyAccount")
        }
        SettingsEntry {
            text: "Dietary Preferences"
            description: "Diets and allergies your recipes respect"
            iconName: "restaurant_menu"
            onClicked: page.viewModel.NavigateSubPage("DietaryPreferences")
        }
    }

    SettingsSection {
        SettingsEntry {
            text: "About Orzola"
            description: "Terms of service, privacy policy and version"
            iconName: "info"
            onClicked: page.viewModel.NavigateSubPage("AboutOrzola")
        }
        SettingsEntry {
            text: "Feedback"
            description: "Tell us what you think, rate or share Orzola"
            iconName: "feedback"
            onClicked: page.viewModel.NavigateSubPage("Feedback")
        }
    }
}
