import QtQuick
import Orzola.Views

// The focus ring around a control's background rather than its whole box: Material buttons
// keep room above and below their background for the shadow.
//     Button { InsetFocusRing {} }
FocusRing {
    anchors.topMargin: parentControl ? parentControl.topInset : 0
    anchors.bottomMargin: parentControl ? parentControl.bottomInset : 0
    anchors.leftMargin: parentControl ? parentControl.leftInset : 0
    anchors.rightMargin: parentControl ? parentControl.rightInset : 0
    radius: Theme.cornerRadius
}
