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
    function selectLater(slide: Item) {
        advance.target = slide.ObjectModel.index;
        advance.restart();
    }

    function takeTheTour_Click() {
        selectLater(tourItemBrowse);
    }
    function browseNext_Click() {
        selectLater(tourItemDiscover);
    }
    function discoverNext_Click() {
        selectLater(tourItemZof);
    }
    function zofNext_Click() {
        selectLater(tourItemSecondLogin);
    }

    // One slide: its picture beside (wide) or above (narrow) its text and buttons.
    component Slide: Item {
        id: slide

        property url picture
        property string title
        property string text
        // Passed in: the page's ids are out of an inline component's reach for compiled bindings.
        property bool wide
        property ListView view
        // The view's contentX: read through a base type, 6.4 would not compile it (it may be shadowed).
        property real viewX
        default property alias actions: actionColumn.data

        width: view.width
        height: view.height
        clip: true
        // Only slides on screen take part in the Tab order, the one shown alone once at rest.
        visible: x + width > viewX + 1 && x < viewX + view.width - 1

        GridLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, slide.wide ? 880 : 440)
            columns: slide.wide ? 2 : 1
            columnSpacing: 48
            rowSpacing: Theme.spacingLarge

            Image {
                source: slide.picture
                readonly property real side: slide.wide ? Math.min(slide.height * 0.6, 360) : Math.min(slide.height * 0.3, 220)
                sourceSize.width: Math.round(side)
                sourceSize.height: Math.round(side)
                Layout.preferredWidth: side
                Layout.preferredHeight: side
                Layout.alignment: Qt.AlignCenter
                Accessible.ignored: true
            }

            ColumnLayout {
                spacing: Theme.spacingLarge
                Layout.fillWidth: true
                Layout.maximumWidth: 440
                Layout.alignment: Qt.AlignCenter

                Label {
                    text: slide.title
                    color: Theme.foreground
                    font.pixelSize: slide.wide ? 34 : Theme.fontHeader
                    font.bold: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: slide.wide ? Text.AlignLeft : Text.AlignHCenter
                    Layout.fillWidth: true
                }

                Label {
                    text: slide.text
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontSubtitle
                    lineHeight: 1.25
                    wrapMode: Text.Wrap
                    horizontalAlignment: slide.wide ? Text.AlignLeft : Text.AlignHCenter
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
        id: signIn

        property TourViewModel viewModel

        spacing: Theme.spacing
        Layout.fillWidth: true

        LoginOAuth {
            viewModel: signIn.viewModel.LoginOAuthViewModel
            Layout.fillWidth: true
        }

        Button {
            text: "Sign in with e-mail"
            Layout.fillWidth: true
            Material.background: Theme.accent
            Material.foreground: Theme.accentForeground
            onClicked: signIn.viewModel.ShowLoginWithEmail()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }

    // The "next" button of the three middle slides.
    component NextButton: Button {
        property bool wide

        text: "Next"
        highlighted: true
        Layout.fillWidth: !wide
        Layout.preferredWidth: wide ? 160 : -1
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    Frame.cacheMode: Frame.Disabled
    background: Rectangle {
        color: Theme.pageBackground
    }

    Component.onCompleted: {
        flipView.currentIndex = page.viewModel.StartPageIndex;
        flipView.positionViewAtIndex(page.viewModel.StartPageIndex, ListView.Beginning);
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
            // Where each shape sits, as a share of the page, its diameter and its opacity.
            model: ListModel {
                ListElement {
                    atX: 0.06
                    atY: 0.10
                    side: 220
                    shade: 0.08
                }
                ListElement {
                    atX: 0.90
                    atY: 0.16
                    side: 140
                    shade: 0.08
                }
                ListElement {
                    atX: 0.76
                    atY: 0.90
                    side: 260
                    shade: 0.06
                }
                ListElement {
                    atX: 0.12
                    atY: 0.84
                    side: 120
                    shade: 0.08
                }
            }

            Rectangle {
                id: shape

                required property real atX
                required property real atY
                required property real side
                required property real shade
                required property int index
                // Interpreted: 6.4 compiles no read of an id of the page from a delegate.
                property real scrollOffset: flipView.horizontalScrollOffset

                width: side
                height: width
                radius: width / 2
                color: Theme.accent
                opacity: shade
                x: atX * parent.width - width / 2 - scrollOffset * (0.04 + 0.02 * index)
                y: atY * parent.height - height / 2

                Behavior on x  {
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
            wide: page.wide
            view: flipView
            viewX: flipView.contentX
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

            SignInButtons {
                viewModel: page.viewModel
            }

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
            wide: page.wide
            view: flipView
            viewX: flipView.contentX
            picture: Theme.assets + "tour-browse.svg"
            title: "Browse what's cooking"
            text: "A home feed of recipes that follows your taste, with something new every day."

            NextButton {
                wide: page.wide
                onClicked: page.browseNext_Click()
            }
        }

        Slide {
            id: tourItemDiscover

            objectName: "tourItemDiscover"
            wide: page.wide
            view: flipView
            viewX: flipView.contentX
            picture: Theme.assets + "tour-discover.svg"
            title: "Discover new dishes"
            text: "Search by ingredient, cuisine, course or time, and leave out what you don't eat."

            NextButton {
                wide: page.wide
                onClicked: page.discoverNext_Click()
            }
        }

        Slide {
            id: tourItemZof

            objectName: "tourItemZof"
            wide: page.wide
            view: flipView
            viewX: flipView.contentX
            picture: Theme.assets + "tour-zof.svg"
            title: "Zof what you love"
            text: "Zof a recipe to save it into your collections, and find it again whenever you're hungry."

            NextButton {
                wide: page.wide
                onClicked: page.zofNext_Click()
            }
        }

        Slide {
            id: tourItemSecondLogin

            objectName: "tourItemSecondLogin"
            wide: page.wide
            view: flipView
            viewX: flipView.contentX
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

            SignInButtons {
                viewModel: page.viewModel
            }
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
