import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// The e-mail and password fields of both e-mail forms. Return in the e-mail moves on to the
// password with its text selected; Return in the password submits the form.
ColumnLayout {
    id: fields

    property string email
    property string password
    property string passwordPlaceholder: "Password"
    readonly property TextField emailField: emailInput

    signal emailEdited(string text)
    signal passwordEdited(string text)
    signal submitted

    spacing: Theme.spacing

    TextField {
        id: emailInput

        objectName: "Email"
        placeholderText: "E-mail address"
        text: fields.email
        // Distinct flags, added: 6.4 compiles + but not |.
        inputMethodHints: Qt.ImhEmailCharactersOnly + Qt.ImhNoAutoUppercase
        Layout.fillWidth: true
        Accessible.name: placeholderText
        onTextEdited: fields.emailEdited(text)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true;
                passwordInput.selectAll();
                passwordInput.forceActiveFocus();
            }
        }

        // Just outside the field, clear of its text.
        FocusRing {
            anchors.margins: -2 * Theme.focusRingWidth
        }
    }

    TextField {
        id: passwordInput

        objectName: "Password"
        placeholderText: fields.passwordPlaceholder
        text: fields.password
        echoMode: TextInput.Password
        // Distinct flags, added: 6.4 compiles + but not |.
        inputMethodHints: Qt.ImhSensitiveData + Qt.ImhNoPredictiveText
        Layout.fillWidth: true
        Accessible.name: "Password"
        onTextEdited: fields.passwordEdited(text)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true;
                fields.submitted();
                Qt.inputMethod.hide();
            }
        }

        // Just outside the field, clear of its text.
        FocusRing {
            anchors.margins: -2 * Theme.focusRingWidth
        }
    }
}
