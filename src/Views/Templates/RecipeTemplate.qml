import QtQuick
import QtQuick.Templates as T
import Orzola.ViewModels
import Orzola.Views

// One recipe tile: the picture, and under it the name, the source and the Zof count. With
// its screen's Zof action the count wears a Zof button; with a drag content the tile can be
// dragged out as HTML. A grid makes a screenful of tiles at once and more as it scrolls, so a
// tile at rest is kept to few objects: one picture with one fallback behind it (its
// placeholder, or the picture held through a refresh), a caption panel, plain texts placed by
// anchors, the Zof button's one look; and the caption answers the pointer where the style's ripple would give every tile a
// clipped layer of its own to draw.
// A few bindings stay interpreted: Qt 6.4 compiles no comparison of two objects and no let in
// a handler, and the loader's component reads ids of the file, which compiles only in a bound
// component (pragma ComponentBehavior: Bound), one 6.4's Loader refuses to make here.
T.ItemDelegate {
    id: tile

    required property RecipeViewModel item
    property ZoffViewModel zoffViewModel: null
    // function (item) → the HTML a dragged tile carries; none: the tile is not dragged.
    property var dragContent: null
    // The tile the keys have reached in a focused grid: it wears the keyboard's ring.
    property bool isCurrent: false
    // Set by the grid while it takes in a refreshed list: a tile given another recipe then
    // keeps showing its picture until the new one is in, instead of its placeholder.
    property bool keepsPicture: false
    // The address of the picture shown last, and the one held while the next loads.
    property url shownPicture: ""
    property url heldAddress: ""
    readonly property bool zofShown: !!zoffViewModel && zoffViewModel.IsZoffVisible

    // A tile the grid takes back to show another recipe shows that recipe's Zof state at
    // once, not as a change.
    function pool() {
        zoffButton.firstStateShown = false;
    }

    function reuse() {
        zoffButton.firstStateShown = true;
    }

    // Space on the tile the keys have reached: what a click on its Zof button does.
    function pressZof(): bool {
        if (!zoffButton.visible)
            return false;
        zoffButton.press();
        return true;
    }

    padding: Theme.spacingSmall
    background: null

    Accessible.name: item ? item.Name : ""
    Accessible.description: zofShown ? (zoffButton.checked ? "Press Space to remove it from my Zofs" : "Press Space to Zof it") : ""

    DragHandler {
        target: null
        enabled: tile.dragContent !== null
        // A finger scrolls the grid; the mouse drags the tile out.
        acceptedDevices: PointerDevice.Mouse
        onActiveChanged: {
            if (active) {
                const html = tile.dragContent(tile.item);
                tile.Drag.dragType = Drag.Automatic;
                tile.Drag.supportedActions = Qt.CopyAction;
                tile.Drag.mimeData = html ? {
                    "text/html": html
                } : {};
            }
            tile.Drag.active = active;
        }
    }

    // The keyboard's ring on the tile the keys have reached.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: 1
        z: 5
        color: "transparent"
        radius: Theme.cornerRadius + 2
        border.color: Theme.accent
        border.width: 2
        visible: tile.isCurrent
    }

    // The picture; behind it, while it is not there, its placeholder, or in a refresh the
    // picture the tile showed before. Clipped: the caption panel's side lines fall outside.
    contentItem: FilledPicture {
        id: picture

        objectName: "recipeImage"
        clip: true
        address: tile.item ? tile.item.ImagePath : ""

        // Held before this image lets its old picture go, so the held one is the same picture
        // from the engine's memory, shown at once, and not one more load.
        onSourceChanged: tile.heldAddress = tile.keepsPicture ? tile.shownPicture : ""
        onStatusChanged: {
            if (status === Image.Ready || status === Image.Error)
                tile.shownPicture = status === Image.Ready ? source : "";
            if (status !== Image.Loading)
                tile.heldAddress = "";
        }

        Image {
            id: fallback

            // The held picture, else the placeholder while the picture is not there; nothing
            // once it is.
            readonly property bool holding: tile.heldAddress != ""
            readonly property bool showsPlaceholder: !holding && picture.status !== Image.Ready

            objectName: "pictureFallback"
            z: -1
            anchors.fill: parent
            visible: picture.status !== Image.Ready && status === Image.Ready
            source: holding ? tile.heldAddress : (picture.status === Image.Ready ? "" : Theme.assets + "recipe-placeholder.svg")
            fillMode: Image.PreserveAspectCrop
            // Drawn off the UI thread at a new size; the other tiles find it in the cache. The
            // held picture at the size the picture was read at: the one in the engine's memory.
            asynchronous: true
            sourceSize.width: picture.readSize.width
            sourceSize.height: picture.readSize.height
        }

        // The caption sits on the card itself, over the foot of the picture; its top line
        // divides it from the picture, its other lines are clipped off.
        Rectangle {
            id: captionPanel

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: -1
            anchors.rightMargin: -1
            anchors.bottomMargin: -1
            // The name, a gap, and the row of the source and the count, centred.
            readonly property real rowHeight: Math.max(sourceName.implicitHeight, count.implicitHeight, tile.zofShown ? zoffButton.height : 0, heart.active ? heart.height : 0)
            readonly property real captionHeight: nameText.height + Theme.spacingSmall + rowHeight
            readonly property real captionTop: (height - 1 - captionHeight) / 2
            readonly property real rowCentre: captionTop + nameText.height + Theme.spacingSmall + rowHeight / 2
            height: 1 + Math.max(parent.height * 0.3, captionHeight + 2 * Theme.spacingLarge)
            color: tile.down ? Theme.pressedBackground : (tile.hovered ? Theme.hoverBackground : Theme.surface)
            border.color: Theme.divider
            border.width: 1

            Text {
                id: nameText

                x: 1 + Theme.spacingLarge
                y: captionPanel.captionTop
                width: captionPanel.width - 2 - 2 * Theme.spacingLarge
                text: tile.item ? tile.item.Name : ""
                // The service's texts as they are: markup in them is not drawn nor fetched.
                textFormat: Text.PlainText
                color: Theme.foreground
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Text {
                id: sourceName

                anchors.left: nameText.left
                anchors.right: tile.zofShown ? zoffButton.left : (heart.active ? heart.left : count.left)
                anchors.rightMargin: Theme.spacing
                y: captionPanel.rowCentre - height / 2
                text: tile.item ? tile.item.SourceName : ""
                textFormat: Text.PlainText
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSmall
                font.letterSpacing: 0.6
                elide: Text.ElideRight
            }

            // Where the screen has no Zof action; the Zof button shows the state elsewhere.
            Loader {
                id: heart

                active: !tile.zoffViewModel
                visible: active
                anchors.right: count.left
                anchors.rightMargin: Theme.spacing
                y: captionPanel.rowCentre - height / 2

                sourceComponent: Icon {
                    name: tile.item && tile.item.IsZoffed ? "favorite" : "favorite_border"
                    color: Theme.accent
                    size: 18
                }
            }

            ZoffButton {
                id: zoffButton

                objectName: "zoffButton"
                anchors.right: count.left
                anchors.rightMargin: Theme.spacing
                y: captionPanel.rowCentre - height / 2
                visible: tile.zofShown
                checked: tile.item ? tile.item.IsZoffed : false
                recipeName: tile.item ? tile.item.Name : ""
                // Tab stops at the grid, not at the Zof buttons of rows made off screen; Space
                // on the grid's current tile presses it.
                focusPolicy: Qt.NoFocus
                canToggle: !!tile.zoffViewModel && tile.zoffViewModel.CanZoff
                isAnimationEnabled: !!tile.zoffViewModel && tile.zoffViewModel.IsAnimationEnabled
                width: 32
                height: 32
                onClicked: {
                    // The item holds the state asked for before the action runs.
                    if (tile.item.IsZoffed !== checked)
                        tile.item.IsZoffed = checked;
                    showZofText(checked && canToggle);
                    tile.zoffViewModel.ZoffRecipe(tile.item);
                }
            }

            Text {
                id: count

                anchors.right: parent.right
                anchors.rightMargin: 1 + Theme.spacingLarge
                y: captionPanel.rowCentre - height / 2
                text: tile.item ? ReadableLargeNumberConverter.Convert(tile.item.NumberOfZofs) : ""
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSmall
                font.bold: true
                Accessible.name: (tile.item ? tile.item.NumberOfZofs : 0) + " Zofs"
            }
        }
    }
}
