import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtWebEngine
import Orzola.ViewModels
import Orzola.Views

// The directions tab: the recipe's source page in a web view of its own, with back, forward
// and open-in-browser, a progress bar, and a fallback page that offers the system browser.
// The view loads only what the address policy lets through and keeps nothing on disk.
Pane {
    id: view

    required property RecipeDirectionsViewModel viewModel

    property bool completed: false
    // The source page could not be reached (offline, say): our own page says so.
    property bool loadFailed: false
    property real previousHeight: 0
    readonly property alias webView: webView
    readonly property alias policy: policy

    function loadSource() {
        loadFailed = false;
        if ((policy.startUrl + "").length > 0) {
            webView.url = policy.startUrl;
        } else {
            // A missing or unusable source address is no failure of the application.
            showFallback();
        }
    }

    // The same address again loads nothing new: the view reloads it instead.
    function retry() {
        if (webView.url + "" === policy.startUrl + "") {
            loadFailed = false;
            webView.reload();
        } else {
            loadSource();
        }
    }

    function showFallback() {
        policy.fallbackRequested();
        webView.loadHtml(policy.fallbackHtml, policy.fallbackBaseUrl);
    }

    // Dims the button while its navigation starts; the caller then starts it.
    function dimWhileGoing(button: Item) {
        button.opacity = 0.5;
        restoreTimer.button = button;
        restoreTimer.restart();
    }

    function updateHistoryButtons() {
        backButton.opacity = webView.canGoBack ? 1.0 : 0.5;
        forwardButton.opacity = webView.canGoForward ? 1.0 : 0.5;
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

    Component.onCompleted: {
        navigationBar.visible = viewModel.NavBarVisibility;
        completed = true;
        loadSource();
    }

    Component.onDestruction: {
        completed = false;
        webView.stop();
    }

    WebNavigationPolicy {
        id: policy

        sourceUrl: view.viewModel ? view.viewModel.SourceRecipeUrl : "about:blank"
        // The screen points a left recipe at about:blank.
        onSourceUrlChanged: {
            if (view.completed) {
                view.loadSource();
            }
        }
    }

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

    WebEngineProfile {
        id: privateProfile

        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        onDownloadRequested: download => download.cancel()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: navigationBar

            objectName: "NavigationBar"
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
                        if (webView.canGoBack) {
                            view.dimWhileGoing(backButton);
                            webView.goBack();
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
                        if (webView.canGoForward) {
                            view.dimWhileGoing(forwardButton);
                            webView.goForward();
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
            value: webView.loadProgress
            visible: webView.loading
            Layout.fillWidth: true
        }

        Item {
            id: rootGrid

            objectName: "rootGrid"
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true

            WebEngineView {
                id: webView

                objectName: "webView"
                anchors.fill: parent
                profile: privateProfile
                settings.localContentCanAccessFileUrls: false
                settings.localContentCanAccessRemoteUrls: false
                settings.javascriptCanAccessClipboard: false
                settings.pluginsEnabled: false
                settings.allowRunningInsecureContent: false

                onNavigationRequested: request => {
                    if (policy.navigationRequested(request.url) === WebNavigationPolicy.Load) {
                        request.accept();
                    } else {
                        request.reject();
                    }
                }
                // A page's own window opens in this view, when it may load at all.
                onNewWindowRequested: request => {
                    if (policy.newWindowAllowed(request.requestedUrl)) {
                        webView.url = request.requestedUrl;
                    }
                }
                settings.errorPageEnabled: false

                onLoadingChanged: loadingInfo => {
                    if (loadingInfo.status === WebEngineView.LoadStartedStatus) {
                        view.loadFailed = false;
                    }
                    // A refused or stopped navigation ends as aborted; it is no failure to show.
                    const abortedCode = -3;
                    if (loadingInfo.status === WebEngineView.LoadFailedStatus && loadingInfo.errorDomain !== WebEngineView.NoErrorDomain && loadingInfo.errorCode !== abortedCode && !policy.fallbackShown) {
                        view.loadFailed = true;
                    }
                    if (loadingInfo.status === WebEngineView.LoadSucceededStatus || loadingInfo.status === WebEngineView.LoadFailedStatus) {
                        policy.loadFinished(loadingInfo.url, loadingInfo.status === WebEngineView.LoadSucceededStatus);
                        view.updateHistoryButtons();
                    }
                }
                // The history can settle after the load has been reported.
                onCanGoBackChanged: view.updateHistoryButtons()
                onCanGoForwardChanged: view.updateHistoryButtons()
                onFeaturePermissionRequested: (securityOrigin, feature) => grantFeaturePermission(securityOrigin, feature, false)
                // The page's renderer ran out of memory or died: offer the system browser instead.
                onRenderProcessTerminated: (terminationStatus, exitCode) => view.showFallback()

                // Over the page: the web view draws no ring of its own.
                FocusRing {
                    shown: webView.activeFocus
                    radius: 0
                }
            }

            Rectangle {
                objectName: "loadFailed"
                anchors.fill: parent
                color: Theme.surface
                visible: view.loadFailed

                EmptyState {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
                    icon: "wifi_off"
                    title: "The directions cannot be loaded"
                    text: "The recipe's own page could not be reached. Check your connection and try again, or open the page in your browser."

                    RowLayout {
                        spacing: Theme.spacing
                        Layout.alignment: Qt.AlignHCenter

                        Button {
                            objectName: "retryDirections"
                            text: "Try again"
                            highlighted: true
                            onClicked: view.retry()
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()

                            FocusRing {
                            }
                        }

                        Button {
                            objectName: "openDirectionsInBrowser"
                            text: "Open in browser"
                            flat: true
                            onClicked: if (view.viewModel)
                                view.viewModel.OpenBrowser()
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()

                            FocusRing {
                            }
                        }
                    }
                }
            }
        }
    }
}
