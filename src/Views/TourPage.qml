pragma ComponentBehavior: Bound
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

    // The reason the slide that comes takes the keyboard with; -1: it does not.
    property int keyboardReason: -1

    // The slide buttons wait a moment before they move on, so their press shows. The keyboard
    // moves on with the slides, ringed when a key had put it on the button.
    function selectLater(slide: SlidePlace, byKey: bool) {
        page.keyboardReason = flipView.activeFocus ? (byKey ? Qt.TabFocusReason : Qt.OtherFocusReason) : -1;
        advance.target = slide.ObjectModel.index;
        advance.restart();
    }

    // The flip view gives the keyboard to the slide it moves to, which takes no keys: the
    // slide's first control takes it once the slide shows.
    function handKeyboardOn() {
        const place = flipView.currentItem;
        if (page.keyboardReason < 0 || !place || !place.visible) {
            return;
        }
        const first = place.nextItemInFocusChain(true);
        if (place.activeFocus && page.holds(place, first)) {
            first.forceActiveFocus(page.keyboardReason);
        }
        page.keyboardReason = -1;
    }

    function holds(place: Item, item: Item): bool {
        for (var up = item; up; up = up.parent) {
            if (up === place) {
                return true;
            }
        }
        return false;
    }

    function takeTheTour_Click(byKey: bool) {
        selectLater(tourItemBrowse, byKey);
    }
    function browseNext_Click(byKey: bool) {
        selectLater(tourItemDiscover, byKey);
    }
    function discoverNext_Click(byKey: bool) {
        selectLater(tourItemZof, byKey);
    }
    function zofNext_Click(byKey: bool) {
        selectLater(tourItemSecondLogin, byKey);
    }

    // One slide: its picture beside (wide) or above (narrow) its text and buttons.
    component Slide: Item {
        id: slide

        property url picture
        property string title
        property string text
        // The place that makes it, given at its making: the page's ids are out of compiled reach here.
        required property SlidePlace place
        readonly property bool wide: place ? place.isWide() : false
        readonly property TourViewModel viewModel: place ? place.tourViewModel() : null
        default property alias actions: actionColumn.data

        anchors.fill: parent
        clip: true

        GridLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, slide.wide ? 880 : 440)
            columns: slide.wide ? 2 : 1
            columnSpacing: 48
            rowSpacing: Theme.spacingLarge

            Image {
                source: slide.picture
                // Decoded off the UI thread; the slide's place is kept meanwhile.
                asynchronous: true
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

    // A slide's place in the flip view. The slide itself is made once it is shown or next to
    // the one shown, the neighbours off the UI thread (as a Loader would, which could not hand
    // the slide its place before its bindings), and then kept.
    component SlidePlace: Item {
        id: place

        property ListView view
        // The view's contentX: read through a base type, 6.4 would not compile it (it may be shadowed).
        property real viewX
        property bool wide
        property TourViewModel viewModel
        default property Component slide
        // The slide's making, once asked for; kept, so that it is not collected.
        property var making: null

        // The slide's button that moves on was pressed.
        // Whether the button had the keyboard from a key.
        signal next(bool byKey)
        property int currentIndex
        readonly property bool near: Math.abs(ObjectModel.index - currentIndex) <= 1

        // What the slide reads through its place: 6.4 compiles these calls, not the reads.
        function isWide(): bool {
            return wide;
        }
        function tourViewModel(): TourViewModel {
            return viewModel;
        }

        function make() {
            if (!near || making) {
                return;
            }
            making = slide.incubateObject(place, {
                    "place": place
                }, ObjectModel.index === currentIndex ? Qt.Synchronous : Qt.Asynchronous);
        }

        width: view.width
        height: view.height
        // Only slides on screen take part in the Tab order, the one shown alone once at rest.
        visible: x + width > viewX + 1 && x < viewX + view.width - 1
        onNearChanged: make()
        Component.onCompleted: make()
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

            FocusRing {
                radius: Theme.focusRingWidth * 2
            }
        }
    }

    // The "next" button of the three middle slides.
    component NextButton: Button {
        property bool wide

        text: "Next"
        highlighted: true
        Layout.fillWidth: !wide
        Layout.preferredWidth: wide ? 160 : -1

        FocusRing {
            radius: Theme.focusRingWidth * 2
        }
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
        onTriggered: {
            flipView.currentIndex = target;
            page.handKeyboardOn();
        }
    }

    Connections {
        target: flipView.currentItem

        function onVisibleChanged() {
            page.handKeyboardOn();
        }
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
        // From the start, so that only the first slide shown and its neighbours are made.
        currentIndex: page.viewModel.StartPageIndex
        model: slides
    }

    ObjectModel {
        id: slides

        SlidePlace {
            id: tourItemFirstLogin

            objectName: "tourItemFirstLogin"
            view: flipView
            viewX: flipView.contentX
            currentIndex: flipView.currentIndex
            wide: page.wide
            viewModel: page.viewModel
            onNext: byKey => page.takeTheTour_Click(byKey)

            Slide {
                id: welcomeSlide

                picture: Theme.assets + "tour-welcome.svg"
                title: "Welcome to Orzola"
                text: "Recipes for every taste, picked for you and ready when you are."

                Label {
                    id: firstLoginTxt

                    text: "Sign in to keep your Zofs and your taste with you."
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.Wrap
                    horizontalAlignment: welcomeSlide.wide ? Text.AlignLeft : Text.AlignHCenter
                    Layout.fillWidth: true
                }

                SignInButtons {
                    viewModel: welcomeSlide.viewModel
                }

                Button {
                    objectName: "TakeTheTour"
                    text: "Take the tour"
                    flat: true
                    Material.foreground: Theme.accent
                    Layout.alignment: welcomeSlide.wide ? Qt.AlignLeft : Qt.AlignHCenter
                    onClicked: welcomeSlide.place.next(visualFocus)

                    FocusRing {
                        radius: Theme.focusRingWidth * 2
                    }
                }
            }
        }

        SlidePlace {
            id: tourItemBrowse

            objectName: "tourItemBrowse"
            view: flipView
            viewX: flipView.contentX
            currentIndex: flipView.currentIndex
            wide: page.wide
            viewModel: page.viewModel
            onNext: byKey => page.browseNext_Click(byKey)

            Slide {
                id: browseSlide

                picture: Theme.assets + "tour-browse.svg"
                title: "Browse what's cooking"
                text: "A home feed of recipes that follows your taste, with something new every day."

                NextButton {
                    wide: browseSlide.wide
                    onClicked: browseSlide.place.next(visualFocus)
                }
            }
        }

        SlidePlace {
            id: tourItemDiscover

            objectName: "tourItemDiscover"
            view: flipView
            viewX: flipView.contentX
            currentIndex: flipView.currentIndex
            wide: page.wide
            viewModel: page.viewModel
            onNext: byKey => page.discoverNext_Click(byKey)

            Slide {
                id: discoverSlide

                picture: Theme.assets + "tour-discover.svg"
                title: "Discover new dishes"
                text: "Search by ingredient, cuisine, course or time, and leave out what you don't eat."

                NextButton {
                    wide: discoverSlide.wide
                    onClicked: discoverSlide.place.next(visualFocus)
                }
            }
        }

        SlidePlace {
            id: tourItemZof

            objectName: "tourItemZof"
            view: flipView
            viewX: flipView.contentX
            currentIndex: flipView.currentIndex
            wide: page.wide
            viewModel: page.viewModel
            onNext: byKey => page.zofNext_Click(byKey)

            Slide {
                id: zofSlide

                picture: Theme.assets + "tour-zof.svg"
                title: "Zof what you love"
                text: "Zof a recipe to save it into your collections, and find it again whenever you're hungry."

                NextButton {
                    wide: zofSlide.wide
                    onClicked: zofSlide.place.next(visualFocus)
                }
            }
        }

        SlidePlace {
            id: tourItemSecondLogin

            objectName: "tourItemSecondLogin"
            view: flipView
            viewX: flipView.contentX
            currentIndex: flipView.currentIndex
            wide: page.wide
            viewModel: page.viewModel

            Slide {
                id: joinSlide

                picture: Theme.assets + "tour-join.svg"
                title: "Ready to cook?"
                text: "Join Orzola to save your Zofs and set the diets and allergies your recipes should respect."

                Label {
                    id: secondLoginTxt

                    text: "It's free and takes a few seconds."
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.Wrap
                    horizontalAlignment: joinSlide.wide ? Text.AlignLeft : Text.AlignHCenter
                    Layout.fillWidth: true
                }

                SignInButtons {
                    viewModel: joinSlide.viewModel
                }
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

        FocusRing {
            radius: Theme.focusRingWidth * 2
        }
    }
}
