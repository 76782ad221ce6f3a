import QtQuick
import QtQuick.Controls
import Orzola.Views

// A one-line text template over one member of one data type. The text is taken once per
// item: later changes of the member do not show, as for a template that binds one time.
Label {
    id: template

    required property var item
    // The simple type name the item must have, the member shown and the error for any other.
    property string typeName
    property string member
    property string wrongTypeMessage

    color: Theme.foreground
    font.pixelSize: Theme.fontBody
    elide: Text.ElideRight

    function take() {
        if (TemplateSelectors.RequireType(item, typeName, wrongTypeMessage))
            text = TemplateSelectors.MemberText(item, member);
    }

    Component.onCompleted: take()
    onItemChanged: take()
}
