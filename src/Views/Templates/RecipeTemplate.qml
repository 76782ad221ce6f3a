import QtQuick
import QtQuick.Templates as T
import Orzola.ViewModels
import Orzola.Views

// One recipe tile: the picture, and under it the name, the source and the Zof count. With
// its screen's Zof action the count wears a Zof button; with a drag content the tile can be
// dragged out as HTML. A grid makes a screenful of tiles at once, so the tile is kept light:
// positioners and plain texts, and the caption answers the pointer where the style's ripple
// would give every tile a clipped layer of its own to draw.
// A few bindings stay interpreted: Qt 6.4 compiles no read of an id of the file from a
// component, no comparison of two objects and no let in a handler.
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

    // A tile the grid takes back to show another recipe shows that recipe's Zof state at
    // once, not as a change.
    function pool() {
        zoffButton.firstStateShown = false;
    }

    function reuse() {
        zoffButton.firstStateShown = true;
    }

    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction

    DragHandler {
        target: null
        enabled: tile.dragContent !== null
        // A finger scrolls the grid; the mouse drags the tile out.
        acceptedDevices: PointerDevice.Mouse
        onActiveChanged: {
            if (active) {
                const html = tile.dragContent(tile.item);
                tile.Drag.mimeData = html ? {
                    "text/html": html
                } : {};
            }
            tile.Drag.active = active;
        }
    }

    padding: Theme.spacingSmall
    background: null
    Accessible.name: item ? item.Name : ""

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

    contentItem: Rectangle {
        color: Theme.surface
        radius: Theme.cornerRadius
        clip: true

        Image {
            id: picture

            objectName: "recipeImage"
            anchors.fill: parent
            source: tile.item ? tile.item.ImagePath : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            // Images are asked for at the tile's size; no larger decode is needed.
            sourceSize.width: Math.ceil(width)
            sourceSize.height: Math.ceil(height)
            Accessible.ignored: true

            // Held before this image lets its old picture go, so the held one is the same picture
            // from the engine's memory, shown at once, and not one more load.
            onSourceChanged: tile.heldAddress = tile.keepsPicture ? tile.shownPicture : ""
            onStatusChanged: {
                if (status === Image.Ready || status === Image.Error)
                    tile.shownPicture = status === Image.Ready ? source : "";
                if (status !== Image.Loading)
                    tile.heldAddress = "";
            }
        }

        // The picture shown before a refresh, while the new one loads.
        Image {
            id: heldPicture

            objectName: "heldPicture"
            anchors.fill: parent
            source: tile.heldAddress
            visible: picture.status === Image.Loading && status === Image.Ready
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: Math.ceil(width)
            sourceSize.height: Math.ceil(height)
            Accessible.ignored: true
        }

        // Until the picture has arrived, or when it cannot be had, ours stands in.
        Image {
            objectName: "picturePlaceholder"
            anchors.fill: parent
            visible: picture.status !== Image.Ready && heldPicture.status !== Image.Ready
            source: Theme.assets + "recipe-placeholder.svg"
            // Drawn off the UI thread at a new size; the other tiles find it in the cache.
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: Math.ceil(width)
            sourceSize.height: Math.ceil(height)
            Accessible.ignored: true
        }

        // The caption sits on the card itself, over the foot of the picture.
        Rectangle {
            id: captionPanel

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.max(parent.height * 0.3, caption.implicitHeight + 2 * Theme.spacingLarge)
            color: tile.down ? Theme.pressedBackground : (tile.hovered ? Theme.hoverBackground : Theme.surface)

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Theme.divider
            }
        }

        Column {
            id: caption

            anchors.left: captionPanel.left
            anchors.right: captionPanel.right
            anchors.verticalCenter: captionPanel.verticalCenter
            anchors.leftMargin: Theme.spacingLarge
            anchors.rightMargin: Theme.spacingLarge
            spacing: Theme.spacingSmall

            Text {
                width: parent.width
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

            Item {
                width: parent.width
                height: Math.max(sourceName.implicitHeight, trailing.height)

                Text {
                    id: sourceName

                    anchors.left: parent.left
                    anchors.right: trailing.left
                    anchors.rightMargin: Theme.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.item ? tile.item.SourceName : ""
                    textFormat: Text.PlainText
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontSmall
                    font.letterSpacing: 0.6
                    elide: Text.ElideRight
                }

                Row {
                    id: trailing

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing

                    // Where the screen has no Zof action; the Zof button shows the state elsewhere.
                    Loader {
                        active: !tile.zoffViewModel
                        visible: active
                        anchors.verticalCenter: parent.verticalCenter

                        sourceComponent: Icon {
                            name: tile.item && tile.item.IsZoffed ? "favorite" : "favorite_border"
                            color: Theme.accent
                            size: 18
                        }
                    }

                    ZoffButton {
                        id: zoffButton

                        objectName: "zoffButton"
                        visible: !!tile.zoffViewModel && tile.zoffViewModel.IsZoffVisible
                        checked: tile.item ? tile.item.IsZoffed : false
                        recipeName: tile.item ? tile.item.Name : ""
                        // Tab stops at the grid, not at the Zof buttons of rows made off screen.
                        focusPolicy: Qt.NoFocus
                        canToggle: !!tile.zoffViewModel && tile.zoffViewModel.CanZoff
                        isAnimationEnabled: !!tile.zoffViewModel && tile.zoffViewModel.IsAnimationEnabled
                        width: 32
                        height: 32
                        onClicked: {
                            // The item holds the state asked for before the action runs.
                            if (tile.item.IsZoffed !== checked)
                                tile.item.IsZoffed = checked;
                            zoffText.active = true;
                            zoffText.item.tag = checked && canToggle;
                            zoffText.item.startAnimation();
                            tile.zoffViewModel.ZoffRecipe(tile.item);
                        }

                        // Made at the tile's first Zof: a grid builds many tiles, few are Zoffed.
                        Loader {
                            id: zoffText

                            active: false
                            anchors.bottom: parent.top
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 72
                            height: 36
                            z: 10

                            sourceComponent: ZoffTextAnimation {
                                enabled: !!tile.zoffViewModel && tile.zoffViewModel.IsAnimationEnabled
                            }
                        }
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tile.item ? ReadableLargeNumberConverter.Convert(tile.item.NumberOfZofs) : ""
                        color: Theme.secondaryForeground
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                        Accessible.name: (tile.item ? tile.item.NumberOfZofs : 0) + " Zofs"
                    }
                }
            }
        }
    }
}
