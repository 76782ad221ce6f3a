import QtQuick
import QtQuick.Controls.Material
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

    // An item given at creation changes before completion too: it is taken once.
    property bool completed: false

    Component.onCompleted: {
        completed = true;
        take();
    }
    onItemChanged: if (completed)
        take()
}
