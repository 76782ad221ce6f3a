import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The about screen: who we are, the version dialog, and a tab panel with the terms of service
// and the privacy policy that sits minimized at the bottom (headers only) and slides up. The
// panel's states and taps come from the tab panel controller.
// Its tab templates' bindings stay interpreted: their reads of ids of the file (page, legalPage)
// compile only in bound components, which Qt 6.4 cannot make in the tab control of another
// file, and 6.4 compiles no property of a tab held as var.
Page {
    id: page

    required property AboutOrzolaViewModel viewModel

    Frame.title: "About Orzola"
    Frame.initialFocus: versionButton
    Frame.onBackRequested: event => event.accepted = page.closeInnermostPanel()

    // Where the open panel's top sits below the page's top.
    readonly property real openTop: 154
    readonly property int slideDuration: 250

    readonly property bool tabOpen: panelController.tabState === Enumerations.Open
    readonly property real tabHeaderHeight: tabControl.headerHeight
    readonly property bool pageLoaded: panelController.pageLoaded
    // The panel's offset from the top, moved by the slide.
    readonly property real panelY: tabContainer.y
    readonly property bool sliding: slide.running
    property bool completed: false

    background: Rectangle {
        color: Theme.pageBackground
    }

    function minimizeTabControl() {
        panelController.minimize();
    }

    // `index` is the header tapped, already the selected one.
    function headerTapped(index: int) {
        panelController.headerTappedAt(index);
    }

    // Back minimizes the open panel before it leaves the page.
    function closeInnermostPanel(): bool {
        if (!page.tabOpen) {
            return false;
        }
        panelController.minimize();
        return true;
    }

    // The first height places the panel without a slide; every later one places it again.
    function measure() {
        if (!page.completed) {
            return;
        }
        if (!panelController.pageLoaded) {
            if (page.height > 0) {
                panelController.loaded();
            }
            return;
        }
        panelController.sizeChanged();
    }

    Component.onCompleted: {
        page.completed = true;
        page.measure();
    }

    TabPanelController {
        id: panelController

        windowHeight: page.height
        headerHeight: tabControl.headerHeight
        openTop: page.openTop
        tabCount: tabControl.itemsCount

        onWindowHeightChanged: page.measure()
    }

    ScrollView {
        id: scroller

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Math.max(0, page.height - page.tabHeaderHeight)
        contentWidth: availableWidth

        // The page background: a tap anywhere outside the panel minimizes it.
        TapHandler {
            onTapped: page.minimizeTabControl()
        }

        ColumnLayout {
            x: Math.max(Theme.spacingLarge, (scroller.availableWidth - width) / 2)
            width: Math.min(scroller.availableWidth - 2 * Theme.spacingLarge, 640)
            spacing: Theme.spacingLarge

            Item {
                Layout.preferredHeight: Theme.spacing
            }

            Label {
                text: "About Orzola"
                color: Theme.foreground
                font.pixelSize: Theme.fontHeader
                font.bold: true
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Layout.fillWidth: true
            }

            Image {
                source: Theme.assets + "orzola.svg"
                sourceSize.width: 96
                sourceSize.height: 96
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 96
                Layout.preferredHeight: 96
                Layout.topMargin: Theme.spacingLarge
                Accessible.ignored: true
            }

            Label {
                text: "Recipe inspiration that learns your tastes and suggests what to cook next."
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSubtitle
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            RowLayout {
                spacing: Theme.spacingExtraLarge
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Theme.spacing

                Repeater {
                    model: ListModel {
                        ListElement {
                            name: "cookCircle"
                            icon: "restaurant"
                            caption: "Cook"
                        }
                        ListElement {
                            name: "eatCircle"
                            icon: "local_dining"
                            caption: "Eat"
                        }
                        ListElement {
                            name: "shareCircle"
                            icon: "share"
                            caption: "Share"
                        }
                    }

                    delegate: ColumnLayout {
                        id: circle

                        required property string name
                        required property string icon
                        required property string caption

                        spacing: Theme.spacing

                        Rectangle {
                            objectName: circle.name
                            color: Theme.accentTint
                            border.color: Theme.accent
                            border.width: 2
                            radius: width / 2
                            Layout.preferredWidth: 64
                            Layout.preferredHeight: 64
                            Layout.alignment: Qt.AlignHCenter

                            Icon {
                                anchors.centerIn: parent
                                name: circle.icon
                                color: Theme.accent
                                size: 30
                            }
                        }

                        Label {
                            text: circle.caption
                            color: Theme.foreground
                            font.pixelSize: Theme.fontBody
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }
                }
            }

            Button {
                id: versionButton

                text: "Version information"
                flat: true
                highlighted: true
                Layout.alignment: Qt.AlignHCenter
                onClicked: page.viewModel.Info()

                FocusRing {
                }
            }
        }
    }

    Rectangle {
        id: tabContainer

        objectName: "TabContainer"
        anchors.left: parent.left
        anchors.right: parent.right
        y: panelController.tabPanelY
        height: panelController.tabPanelHeight
        color: Theme.surface
        border.color: Theme.divider

        Behavior on y  {
            enabled: page.pageLoaded

            NumberAnimation {
                id: slide

                duration: page.slideDuration
                easing: ExponentialEase.easeInOut
            }
        }

        // Taps inside the panel stay in the panel.
        MouseArea {
            anchors.fill: parent
        }

        TabControl {
            id: tabControl

            objectName: "TabControl"
            anchors.fill: parent
            // Inside the panel's one-pixel border.
            anchors.margins: 1
            contentEnabled: page.tabOpen
            model: page.viewModel.AboutTabs
            headerBackground: Theme.surface
            alternatingHeaderBackground: Theme.surface
            // The page marks the selection with its own line under the headers.
            showSelectionIndicator: false

            onHeaderTapped: item => page.headerTapped(tabControl.indexOfItem(item))

            headerTemplate: Component {
                Label {
                    property var modelData

                    readonly property bool selected: page.tabOpen && modelData !== undefined && modelData !== null && modelData === tabControl.selectedItem

                    text: modelData ? modelData.Name : ""
                    color: selected ? Theme.accent : Theme.foreground
                    font.pixelSize: Theme.fontBody
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }

            itemTemplate: Component {
                Item {
                    id: tabContent

                    property aboutTab modelData

                    // Closed, its keyboard goes back to the headers that open it.
                    Frame.opener: tabControl.headerListView

                    readonly property string link: modelData.Link

                    // A tab's page loads once it is first shown, not with the about page.
                    Loader {
                        anchors.fill: parent
                        active: tabContent.visible || status === Loader.Ready
                        sourceComponent: legalPage
                        onLoaded: item.link = Qt.binding(() => tabContent.link)
                    }
                }
            }
        }

        Rectangle {
            anchors.left: tabControl.left
            anchors.right: tabControl.right
            y: tabControl.y + tabControl.headerHeight - height
            height: 1
            color: Theme.divider
        }

        Rectangle {
            // The selection marker; hidden while minimized.
            readonly property ListView headers: tabControl.headerListView

            visible: page.tabOpen && tabControl.itemsCount > 0 && !!headers
            color: Theme.accent
            height: 3
            width: tabControl.itemsCount > 0 ? tabControl.width / tabControl.itemsCount : 0
            x: tabControl.x + (headers ? headers.currentIndex : 0) * width
            y: tabControl.y + tabControl.headerHeight - height
        }

        Component {
            id: legalPage

            Item {
                id: legal

                property string link

                // The same web view as the recipe's directions, so both follow one set of rules.
                PolicedWebView {
                    id: legalView

                    anchors.fill: parent
                    visible: legalView.sourceLoadable
                    sourceUrl: legal.link
                    fallbackForRefusedSource: false
                    failedTitle: "This page cannot be loaded"
                    failedText: "Orzola's web site could not be reached. Check your connection and try again, or open the page in your browser."
                    onOpenInBrowserRequested: legalView.policy.OpenSourceInBrowser()
                }

                BusyIndicator {
                    anchors.centerIn: parent
                    running: legalView.visible && legalView.webView.loading
                }

                Label {
                    anchors.centerIn: parent
                    width: parent.width - 2 * Theme.spacingExtraLarge
                    visible: !legalView.sourceLoadable
                    text: "This page cannot be shown here."
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontBody
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
