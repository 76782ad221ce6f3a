import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// The recipe area of the recipe screen: the picture, with the way back at its top and the
// name, source, Zofs, collections and sharing at its foot. The tab panel slides over its lower
// part; the area's height and the name's size come from the tab controller.
ManipulationInputProcessor {
    id: area

    required property RecipeDetailViewModel viewModel
    required property RecipeDetailTabController controller
    readonly property RecipeViewModel recipe: viewModel.Recipe
    property int slideDuration: 250
    readonly property alias categorizeButton: categorizeButton
    // Whether the collections panel lies over the Zof panel.
    property bool covered: false

    enabled: controller.interactive
    clip: true

    Behavior on height  {
        enabled: area.controller.recipeAreaHeightAnimated && area.controller.pageLoaded

        NumberAnimation {
            duration: area.slideDuration
            easing: ExponentialEase.easeInOut
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: area.controller.recipeAreaTapped()
    }

    FilledPicture {
        id: recipeImage

        objectName: "RecipeImage"
        anchors.fill: parent
        address: area.recipe ? area.recipe.ImagePath : ""
        Accessible.ignored: true
    }

    Image {
        anchors.fill: parent
        visible: recipeImage.status !== Image.Ready
        source: Theme.assets + "recipe-placeholder.svg"
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: Math.ceil(area.width)
        Accessible.ignored: true
    }

    // Darker while the panel is open, so the name stays readable over a small picture.
    Rectangle {
        id: recipeShade

        objectName: "recipeShade"
        anchors.fill: parent
        color: Theme.shade
        opacity: area.controller.shadeShown ? 0.45 : 0

        Behavior on opacity  {
            NumberAnimation {
                duration: area.slideDuration
                easing: ExponentialEase.easeInOut
            }
        }
    }

    // The foot of the picture: name, source and Zofs over a gradient.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: titleColumn.implicitHeight + 2 * Theme.spacingLarge + Theme.spacingExtraLarge
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "transparent"
            }
            GradientStop {
                position: 0.45
                color: Theme.imageScrim
            }
            GradientStop {
                position: 1
                color: Theme.imageScrimDeep
            }
        }

        RowLayout {
            id: titleRow

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacingLarge
            spacing: Theme.spacingLarge

            ColumnLayout {
                id: titleColumn

                spacing: Theme.spacingSmall
                Layout.fillWidth: true

                Label {
                    id: recipeName

                    objectName: "RecipeName"
                    text: area.recipe ? area.recipe.Name : ""
                    color: Theme.onImage
                    font.pixelSize: Math.max(1, Math.round(area.controller.recipeNameFontSize))
                    font.bold: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Layout.fillWidth: true
                }

                Label {
                    text: area.recipe ? area.recipe.SourceName : ""
                    color: Theme.onImageSecondary
                    font.pixelSize: Theme.fontSmall
                    font.letterSpacing: 0.6
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }

            // The Zof panel: its taps stay here. The collections panel lies over it while open,
            // so it takes no keys then.
            Item {
                objectName: "zoffPnl"
                visible: !!area.recipe
                enabled: !area.covered
                implicitWidth: zoffRow.implicitWidth
                implicitHeight: zoffRow.implicitHeight
                Layout.alignment: Qt.AlignBottom

                MouseArea {
                    anchors.fill: parent
                }

                RowLayout {
                    id: zoffRow

                    anchors.fill: parent
                    spacing: Theme.spacingSmall

                    ZoffButton {
                        id: zoffButton

                        objectName: "zoffButton"
                        readonly property ZoffViewModel zoff: area.viewModel.ZoffViewModel
                        visible: !!zoff && zoff.IsZoffVisible
                        checked: area.recipe ? area.recipe.IsZoffed : false
                        recipeName: area.recipe ? area.recipe.Name : ""
                        canToggle: !!zoff && zoff.CanZoff
                        isAnimationEnabled: !!zoff && zoff.IsAnimationEnabled
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32

                        onClicked: {
                            // The recipe holds the state asked for before the action runs.
                            if (area.recipe.IsZoffed !== checked)
                                area.recipe.IsZoffed = checked;
                            zoff.ZoffRecipe(area.recipe);
                            // A tap dropped while the last one is still being sent puts the
                            // recipe back at once: no burst for it.
                            zoffTextAnimation.tag = checked && canToggle && area.recipe.IsZoffed;
                            zoffTextAnimation.startAnimation();
                        }

                        // The "Zof!" over the button, as on the tiles.
                        ZoffTextAnimation {
                            id: zoffTextAnimation

                            objectName: "ZoffTextAnimation"
                            anchors.bottom: parent.top
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 72
                            height: 36
                            z: 10
                            enabled: !!zoffButton.zoff && zoffButton.zoff.IsAnimationEnabled
                        }
                    }

                    Label {
                        text: area.recipe ? ReadableLargeNumberConverter.Convert(area.recipe.NumberOfZofs) : ""
                        color: Theme.onImage
                        font.pixelSize: Theme.fontSubtitle
                        font.bold: true
                        Accessible.name: (area.recipe ? area.recipe.NumberOfZofs : 0) + " Zofs"
                    }

                    RoundButton {
                        id: categorizeButton

                        objectName: "categorizeButton"
                        flat: true

                        FocusRing {
                            radius: width / 2
                        }

                        Accessible.name: "Collections"
                        onClicked: area.viewModel.CategorizeRecipe()
                        contentItem: Icon {
                            name: "playlist_add"
                            color: Theme.onImage
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }

                    RoundButton {
                        objectName: "shareButton"
                        flat: true

                        FocusRing {
                            radius: width / 2
                        }

                        Accessible.name: "Share"
                        onClicked: area.viewModel.ShareRecipe()
                        contentItem: Icon {
                            name: "share"
                            color: Theme.onImage
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "pictureBackButton"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.spacing
        flat: true
        Accessible.name: "Back"

        FocusRing {
            radius: width / 2
        }

        onClicked: area.viewModel.NavigateBack()
        contentItem: Icon {
            name: "arrow_back"
            color: Theme.onImage
            horizontalAlignment: Text.AlignHCenter
        }
        background: Rectangle {
            radius: width / 2
            color: Theme.onImageButton
        }
    }
}
