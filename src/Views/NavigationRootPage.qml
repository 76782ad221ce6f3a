import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.Views

// The navigation shell: its own top bar (menu, back), the menu in the split view's pane and
// the shell's frame in its content, where every screen is shown.
NavigationRootPageBase {
    id: page

    frame: shellFrame
    splitView: rootSplitView
    menu: navMenuList

    Frame.onNavigatedTo: page.OnNavigatedTo()

    Keys.onPressed: event => {
        const back = event.key === Qt.Key_Escape || event.key === Qt.Key_Back || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier));
        if (back && page.GoBack()) {
            event.accepted = true;
        }
    }

    // Before the item with the keyboard: a scrolling column around it takes Alt+Left as an
    // arrow and does nothing with it.
    Shortcut {
        sequences: ["Alt+Left"]
        onActivated: page.GoBack()
    }

    Shortcut {
        sequences: ["Ctrl+F"]
        onActivated: page.OpenSearch()
    }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        onActivated: page.Reload()
    }

    Frame {
        id: shellFrame

        stackView: view
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    Rectangle {
        id: topBar

        anchors.left: parent.left
        anchors.right: parent.right
        height: Theme.topBarHeight
        color: Theme.accent
        z: 1

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingSmall
            anchors.rightMargin: Theme.spacingLarge
            spacing: Theme.spacingSmall

            IconButton {
                objectName: "menuButton"
                Accessible.name: "Menu"
                Layout.preferredWidth: Theme.topBarHeight - Theme.spacing
                Layout.preferredHeight: Theme.topBarHeight - Theme.spacing
                onClicked: rootSplitView.isPaneOpen = !rootSplitView.isPaneOpen

                iconName: "menu"
                iconColor: Theme.accentForeground
            }

            IconButton {
                objectName: "backButton"
                Accessible.name: "Back"
                visible: page.BackButtonVisible
                Layout.preferredWidth: Theme.topBarHeight - Theme.spacing
                Layout.preferredHeight: Theme.topBarHeight - Theme.spacing
                onClicked: page.GoBack()

                iconName: "arrow_back"
                iconColor: Theme.accentForeground
            }

            Image {
                source: Theme.assets + "orzola.svg"
                // Off the UI thread: the first picture drawn loads the image plugins.
                asynchronous: true
                sourceSize.width: 32
                sourceSize.height: 32
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                Layout.leftMargin: Theme.spacing
                Accessible.ignored: true
            }

            Label {
                text: "Orzola"
                color: Theme.accentForeground
                font.pixelSize: Theme.fontTitle
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacing
            }
        }
    }

    NavigationSplitView {
        id: rootSplitView

        objectName: "rootSplitView"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        pane: Item {
            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                // In the drawer, which covers the top bar, the pane names the application.
                Rectangle {
                    visible: rootSplitView.displayMode === "Overlay"
                    color: Theme.accent
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.topBarHeight

                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.spacingLarge
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.spacingLarge

                        Image {
                            source: Theme.assets + "orzola.svg"
                            asynchronous: true
                            sourceSize.width: 32
                            sourceSize.height: 32
                            width: 32
                            height: 32
                            Accessible.ignored: true
                        }

                        Label {
                            text: "Orzola"
                            color: Theme.accentForeground
                            font.pixelSize: Theme.fontTitle
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }

                NavMenuListView {
                    id: navMenuList

                    objectName: "navMenuList"
                    // Its entries are made behind the start's first screen: the home's first
                    // tiles come before them.
                    model: page.FirstScreenShown ? page.MenuItems : []
                    splitViewHost: rootSplitView
                    Accessible.name: "Menu"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.topMargin: Theme.spacing

                    // Loaded once it has its entries, which take the selection made meanwhile.
                    function loaded() {
                        if (count > 0) {
                            page.navMenuList_Loaded();
                        }
                    }

                    onItemInvoked: index => page.navMenuList_ItemInvoked(index)
                    onCountChanged: loaded()
                    Component.onCompleted: loaded()
                }
            }
        }

        StackView {
            id: view

            anchors.fill: parent
        }
    }

    Connections {
        target: rootSplitView.drawer

        function onOpened() {
            navMenuList.takeFocusQuietly();
        }
    }

    // The mouse's back button, wherever the pointer is; every other button passes through.
    MouseArea {
        anchors.fill: parent
        z: 2
        acceptedButtons: Qt.BackButton
        onClicked: page.GoBack()
    }
}
