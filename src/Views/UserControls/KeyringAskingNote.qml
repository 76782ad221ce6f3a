import QtQuick
import QtQuick.Controls.Material
import Orzola.Views

// Said beside a sign-in's spinner while the system keyring asks the person something: the
// sign-in is kept there, and waits for the keyring's answer.
Label {
    // Whether the sign-in beside it is under way.
    required property bool busy

    objectName: "keyringAsking"
    visible: busy && KeyringPrompt.IsAsking
    text: "Waiting for your keyring. If it asks for its password, answer its window to finish signing in."
    color: Theme.secondaryForeground
    font.pixelSize: Theme.fontSmall
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
}
