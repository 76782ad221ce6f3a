import QtQuick
import Orzola.ViewModels
import Orzola.Mvvm
import Orzola.Views

// Feedback by e-mail, a review and sharing the application.
SettingsScaffold {
    id: page

    required property FeedbackViewModel viewModel

    heading: "Feedback"
    Frame.initialFocus: shareEntry
    subtitle: "We'd love to hear what you think of Orzola."

    SettingsSection {
        SettingsEntry {
            text: "Send feedback"
            description: "Write to us from your mail program"
            iconName: "email"
            leadsOn: false
            visible: page.viewModel.CanSendFeedback
            onClicked: page.viewModel.SendFeedback()
        }
        SettingsEntry {
            text: "Rate Orzola"
            description: "Leave a review"
            iconName: "star"
            leadsOn: false
            visible: page.viewModel.CanRateApp
            onClicked: page.viewModel.RateApp()
        }
        SettingsEntry {
            id: shareEntry

            text: "Share Orzola"
            description: "Recommend Orzola to your friends"
            iconName: "share"
            leadsOn: false
            onClicked: page.viewModel.ShareApp()
        }
    }
}
