import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQml.Models
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The first-run tour: a sign-in slide, three slides about browsing, discovering and saving
// recipes, and a second sign-in slide.
Page {
    id: page

    required property TourViewModel viewModel
    readonly property bool wide: width >= Theme.narrowBelow

    // The slide buttons wait a moment before they move on, so their press shows.
    function selectLater(slide) {
        advance.target = slide.ObjectModel.index
        advance.restart()
    }

    function takeTheTour_Click() { selectLater(tourItemBrowse) }
    function browseNext_Click() { selectLater(tourItemDiscover) }
    function discoverNext_Click() { selectLater(tourItemZof) }
    function zofNext_Click() { selectLater(tourItemSecondLogin) }

    // One slide: its picture beside (wide) or above (narrow) its text and buttons.
    component Slide: Item {
        id: slide

        property url picture
        property string title
        property string text
        default property alias actions: actionColumn.data

        width: flipView.width
        height: flipView.height
        clip: true
        // Only slides on screen take part in the Tab order, the one shown alone once at rest.
        visible: x + width > flipView.contentX + 1 && x < flipView.contentX + flipView.width - 1

        GridLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, page.wide ? 880 : 440)
            columns: page.wide ? 2 : 1
            columnSpacing: 48
            rowSpacing: Theme.spacingLarge

            Image {
                source: slide.picture
                readonly property real side: page.wide ? Math.min(slide.height * 0.6, 360)
                                                       : Math.min(slide.height * 0.3, 220)
                sourceSize.width: Math.round(side)
                sourceSize.height: Math.round(side)
                Layout.preferredWidth: side
                Layout.preferredHeight: side
                Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter
                Accessible.ignored: true
            }

            ColumnLayout {
                spacing: Theme.spacingLarge
                Layout.fillWidth: true
                Layout.maximumWidth: 440
                Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter

                Label {
                    text: slide.title
                    color: Theme.foreground
                    font.pixelSize: page.wide ? 34 : Theme.fontHeader
                    font.bold: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: page.wide ? Text.AlignLeft : Text.AlignHCenter
                    Layout.fillWidth: true
                }

                Label {
                    text: slide.text
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontSubtitle
                    lineHeight: 1.25
                    wrapMode: Text.Wrap
                    horizontalAlignment: page.wide ? Text.AlignLeft : Text.AlignHCenter
                    Layout.fillWidth: true
                }

                ColumnLayout {
                    id: actionColumn

                    spacing: Theme.spacing
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacing
                }
            }
        }
    }

    // The sign-in buttons of the first and the last slide.
    component SignInButtons: ColumnLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        LoginOAuth {
            viewModel: page.viewModel.LoginOAuthViewModel
            Layout.fillWidth: true
        }

        Button {
            text: "Sign in with e-mail"
            Layout.fillWidth: true
            Material.background: Theme.accent
            Material.foreground: Theme.accentForeground
            onClicked: page.viewModel.ShowLoginWithEmail()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }

    // The "next" button of the three middle slides.
    component NextButton: Button {
        text: "Next"
        highlighted: true
        Layout.fillWidth: !page.wide
        Layout.preferredWidth: page.wide ? 160 : -1
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    Frame.cacheMode: Frame.Disabled
    background: Rectangle {
        color: Theme.pageBackground
    }

    Component.onCompleted: {
        flipView.currentIndex = page.viewModel.StartPageIndex
        flipView.positionViewAtIndex(page.viewModel.StartPageIndex, ListView.Beginning)
    }

    Timer {
        id: advance

        property int target: 0

        interval: 100
        onTriggered: flipView.currentIndex = target
    }

    // A few soft shapes behind the slides that drift a little as the slides move.
    Item {
        id: layoutRoot

        anchors.fill: parent
        clip: true

        Repeater {
            model: [
                { x: 0.06, y: 0.10, size: 220, opacity: 0.08 },
                { x: 0.90, y: 0.16, size: 140, opacity: 0.08 },
                { x: 0.76, y: 0.90, size: 260, opacity: 0.06 },
                { x: 0.12, y: 0.84, size: 120, opacity: 0.08 }
            ]

            Rectangle {
                required property var modelData
                required property int index

                width: modelData.size
                height: width
                radius: width / 2
                color: Theme.accent
                opacity: modelData.opacity
                x: modelData.x * layoutRoot.width - width / 2 - flipView.horizontalScrollOffset * (0.04 + 0.02 * index)
                y: modelData.y * layoutRoot.height - height / 2

                Behavior on x {
                    NumberAnimation {
                        duration: 600
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }
    }

    TourFlipView {
        id: flipView

        objectName: "flipView"
        anchors.fill: parent
        anchors.bottomMargin: 48
        focus: true
        model: slides
    }

    ObjectModel {
        id: slides

        Slide {
            id: tourItemFirstLogin

            objectName: "tourItemFirstLogin"
            picture: Theme.assets + "tour-welcome.svg"
            title: "Welcome to Orzola"
            text: "Recipes for every taste, picked for you and ready when you are."

            Label {
                id: firstLoginTxt

                text: "Sign in to keep your Zofs and your taste with you."
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
                horizontalAlignment: page.wide ? Text.AlignLeft : Text.AlignHCenter
                Layout.fillWidth: true
            }

            SignInButtons {}

            Button {
                objectName: "TakeTheTour"
                text: "Take the tour"
                flat: true
                Material.foreground: Theme.accent
                Layout.alignment: page.wide ? Qt.AlignLeft : Qt.AlignHCenter
                onClicked: page.takeTheTour_Click()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }

        Slide {
            id: tourItemBrowse

            objectName: "tourItemBrowse"
            picture: Theme.assets + "tour-browse.svg"
            title: "Browse what's cooking"
            text: "A home feed of recipes that follows your taste, with something new every day."

            NextButton {
                onClicked: page.browseNext_Click()
            }
        }

        Slide {
            id: tourItemDiscover

            objectName: "tourItemDiscover"
            picture: Theme.assets + "tour-discover.svg"
            title: "Discover new dishes"
            text: "Search by ingredient, cuisine, course or time, and leave out what you don't eat."

            NextButton {
                onClicked: page.discoverNext_Click()
            }
        }

        Slide {
            id: tourItemZof

            objectName: "tourItemZof"
            picture: Theme.assets + "tour-zof.svg"
            title: "Zof what you love"
            text: "Zof a recipe to save it into your collections, and find it again whenever you're hungry."

            NextButton {
                onClicked: page.zofNext_Click()
            }
        }

        Slide {
            id: tourItemSecondLogin

            objectName: "tourItemSecondLogin"
            picture: Theme.assets + "tour-join.svg"
            title: "Ready to cook?"
            text: "Join Orzola to save your Zofs and set the diets and allergies your recipes should respect."

            Label {
                id: secondLoginTxt

                text: "It's free and takes a few seconds."
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
                horizontalAlignment: page.wide ? Text.AlignLeft : Text.AlignHCenter
                Layout.fillWidth: true
            }

            SignInButtons {}
        }
    }

    TourPageIndicator {
        objectName: "pageIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        pageCount: slides.count
        selectedIndex: flipView.currentIndex
    }

    Button {
        objectName: "Skip"
        text: "Skip"
        flat: true
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.spacing
        Accessible.name: "Skip the sign-in"
        onClicked: page.viewModel.SkipAuthentication()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }
}
