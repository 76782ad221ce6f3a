import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtWebEngine
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The directions tab: the recipe's source page in a web view of its own, with back, forward
// and open-in-browser, a progress bar, and a fallback page that offers the system browser.
// The view loads only what the address policy lets through and keeps nothing on disk.
Pane {
    id: view

    required property RecipeDirectionsViewModel viewModel

    property real previousHeight: 0
    readonly property WebEngineView webView: webPage.webView
    readonly property WebNavigationPolicy policy: webPage.policy

    // Dims the button while its navigation starts; the caller then starts it.
    function dimWhileGoing(button: Item) {
        button.opacity = 0.5;
        restoreTimer.button = button;
        restoreTimer.restart();
    }

    function updateHistoryButtons() {
        backButton.opacity = view.webView.canGoBack ? 1.0 : 0.5;
        forwardButton.opacity = view.webView.canGoForward ? 1.0 : 0.5;
    }

    padding: 0
    background: Rectangle {
        color: Theme.surface
    }

    // The bar hides while the tab shrinks and shows while it grows.
    onHeightChanged: {
        if (previousHeight > 0) {
            navigationBar.visible = height >= previousHeight;
        }
        previousHeight = height;
    }

    Component.onCompleted: navigationBar.visible = viewModel.NavBarVisibility

    Timer {
        id: restoreTimer

        property Item button

        interval: 100
        onTriggered: {
            if (button) {
                button.opacity = 1.0;
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: navigationBar

            objectName: "NavigationBar"
            // Hidden as the tab shrinks, its keyboard goes to the page it serves.
            Frame.opener: webPage.webView
            color: Theme.surface
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 48 : 0

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacing
                anchors.rightMargin: Theme.spacing
                spacing: Theme.spacingSmall

                IconButton {
                    id: backButton

                    objectName: "navBackBtn"
                    opacity: 0.5
                    Accessible.name: "Back"
                    onClicked: {
                        if (view.webView.canGoBack) {
                            view.dimWhileGoing(backButton);
                            view.webView.goBack();
                        }
                    }
                    iconName: "arrow_back"
                }

                IconButton {
                    id: forwardButton

                    objectName: "navForwardBtn"
                    opacity: 0.5
                    Accessible.name: "Forward"
                    onClicked: {
                        if (view.webView.canGoForward) {
                            view.dimWhileGoing(forwardButton);
                            view.webView.goForward();
                        }
                    }
                    iconName: "arrow_forward"
                }

                Label {
                    text: view.viewModel ? view.viewModel.SourceDisplayName : ""
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }

                IconButton {
                    id: openButton

                    objectName: "openBtn"
                    Accessible.name: "Open in browser"
                    onClicked: if (view.viewModel)
                        view.viewModel.OpenBrowser()
                    iconName: "open_in_new"
                    iconColor: Theme.accent
                }
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.divider
            }
        }

        ProgressBar {
            id: progressBar

            objectName: "progressBar"
            from: 0
            to: 100
            value: view.webView.loadProgress
            visible: view.webView.loading
            Layout.fillWidth: true
        }

        Item {
            id: rootGrid

            objectName: "rootGrid"
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true

            PolicedWebView {
                id: webPage

                anchors.fill: parent
                // The screen points a left recipe at about:blank.
                sourceUrl: view.viewModel ? view.viewModel.SourceRecipeUrl : "about:blank"
                failedTitle: "The directions cannot be loaded"
                failedText: "The recipe's own page could not be reached. Check your connection and try again, or open the page in your browser."
                retryButtonName: "retryDirections"
                openButtonName: "openDirectionsInBrowser"
                onOpenInBrowserRequested: if (view.viewModel)
                    view.viewModel.OpenBrowser()
                onHistoryChanged: view.updateHistoryButtons()
            }
        }
    }
}
