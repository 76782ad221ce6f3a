import QtQuick
import QtQuick.Controls.Material
import Orzola.Views

// The shell's split view. Narrower than Theme.narrowBelow its pane is a Drawer over the
// content ("Overlay", closed until asked for); wider it is a column beside the content
// ("Inline", open unless closed). The pane's item moves between the two. The drawer is made
// when the view first narrows: a wide start (most of them) is spared its cost.
Item {
    id: split

    property bool isPaneOpen: false
    // Before it is laid out (no width yet) the view counts as wide, so that a wide start makes
    // no drawer on the way.
    readonly property string displayMode: width > 0 && width < Theme.narrowBelow ? "Overlay" : "Inline"
    property int openPaneLength: Theme.paneWidth
    property Item pane: null
    default property alias content: contentArea.data
    // None until the view first narrows.
    readonly property Drawer drawer: drawerLoader.item as Drawer

    function place() {
        if (!pane) {
            return;
        }
        if (displayMode === "Overlay") {
            drawerLoader.active = true;
        }
        pane.parent = displayMode === "Overlay" ? drawer.contentItem : inlineHolder;
        pane.anchors.fill = pane.parent;
        sync();
    }

    function sync() {
        if (!drawer) {
            return;
        }
        if (displayMode !== "Overlay") {
            drawer.close();
        } else if (isPaneOpen && !drawer.opened) {
            drawer.open();
        } else if (!isPaneOpen && (drawer.opened || drawer.visible)) {
            drawer.close();
        }
    }

    onDisplayModeChanged: {
        // Wide shows the pane; narrow starts with the content alone.
        isPaneOpen = displayMode === "Inline";
        place();
    }
    onIsPaneOpenChanged: sync()
    onPaneChanged: place()
    Component.onCompleted: {
        isPaneOpen = displayMode === "Inline";
        place();
    }

    Rectangle {
        id: inlinePane

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: split.displayMode === "Inline" && split.isPaneOpen ? split.openPaneLength : 0
        visible: width > 0
        color: Theme.surface
        clip: true

        Item {
            id: inlineHolder

            anchors.fill: parent
            anchors.rightMargin: 1
        }

        Rectangle {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 1
            color: Theme.divider
        }
    }

    Item {
        id: contentArea

        anchors.left: inlinePane.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true
    }

    // Kept once made: the pane may sit in it.
    Loader {
        id: drawerLoader

        active: false

        sourceComponent: Drawer {
            id: drawer

            // The reads of split stay interpreted: they compile only in a bound component, which 6.4's Loader refuses to make here.
            parent: split
            width: Math.min(split.openPaneLength, (parent ? parent.width : split.width) - 56)
            height: parent ? parent.height : split.height
            edge: Qt.LeftEdge
            interactive: split.displayMode === "Overlay"
            padding: 0
            background: Rectangle {
                color: Theme.surface
            }

            onOpened: split.isPaneOpen = true
            onClosed: {
                if (split.displayMode === "Overlay") {
                    split.isPaneOpen = false;
                }
            }

            // The pane's place while it overlays the content.
            contentItem: Item {
            }
        }
    }
}
