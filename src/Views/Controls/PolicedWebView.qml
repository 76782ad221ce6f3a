import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtWebEngine
import Orzola.Mvvm
import Orzola.Views

// A web view for pages of other sites. It loads only what its address policy lets through,
// keeps nothing on disk, shows a page of our own with "Try again" and "Open in browser" where
// the engine would show its error page, and shows the policy's fallback page when the page's
// renderer dies. The recipe's directions and the about page's legal pages both use it.
Item {
    id: control

    // The page to show, as the service or the settings gave it.
    property string sourceUrl
    // A source the policy refuses shows the fallback page; otherwise the view stays empty.
    property bool fallbackForRefusedSource: true
    // The failed-load state's heading and sentence.
    property string failedTitle
    property string failedText
    property string retryButtonName: "retryLoad"
    property string openButtonName: "openInBrowser"
    // The source page could not be reached (offline, say): our own page says so.
    property bool loadFailed: false
    readonly property bool sourceLoadable: (policy.startUrl + "").length > 0
    readonly property alias webView: webView
    readonly property alias policy: policy

    property bool completed: false

    // "Open in browser" of the failed-load state was clicked.
    signal openInBrowserRequested
    // The view's history may have changed (a load ended, or back or forward became possible).
    signal historyChanged

    function loadSource() {
        control.loadFailed = false;
        // Read from the policy: on its change signal the binding above may not have run yet.
        if ((policy.startUrl + "").length > 0) {
            webView.url = policy.startUrl;
        } else if (control.fallbackForRefusedSource) {
            // A missing or unusable source address is no failure of the application.
            control.showFallback();
        }
    }

    // The same address again loads nothing new: the view reloads it instead.
    function retry() {
        if (webView.url + "" === policy.startUrl + "") {
            control.loadFailed = false;
            webView.reload();
        } else {
            control.loadSource();
        }
    }

    function showFallback() {
        policy.fallbackRequested();
        webView.loadHtml(policy.fallbackHtml, policy.fallbackBaseUrl);
    }

    Component.onCompleted: {
        control.completed = true;
        control.loadSource();
    }

    Component.onDestruction: {
        control.completed = false;
        webView.stop();
    }

    WebNavigationPolicy {
        id: policy

        sourceUrl: control.sourceUrl
        onSourceUrlChanged: {
            if (control.completed) {
                control.loadSource();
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
        settings.errorPageEnabled: false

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
        onLoadingChanged: loadingInfo => {
            if (loadingInfo.status === WebEngineView.LoadStartedStatus) {
                control.loadFailed = false;
            }
            // A refused or stopped navigation ends as aborted; it is no failure to show.
            const abortedCode = -3;
            if (loadingInfo.status === WebEngineView.LoadFailedStatus && loadingInfo.errorDomain !== WebEngineView.NoErrorDomain && loadingInfo.errorCode !== abortedCode && !policy.fallbackShown) {
                control.loadFailed = true;
            }
            if (loadingInfo.status === WebEngineView.LoadSucceededStatus || loadingInfo.status === WebEngineView.LoadFailedStatus) {
                policy.loadFinished(loadingInfo.url, loadingInfo.status === WebEngineView.LoadSucceededStatus);
                control.historyChanged();
            }
        }
        // The history can settle after the load has been reported.
        onCanGoBackChanged: control.historyChanged()
        onCanGoForwardChanged: control.historyChanged()
        onFeaturePermissionRequested: (securityOrigin, feature) => grantFeaturePermission(securityOrigin, feature, false)
        // The page's renderer ran out of memory or died: offer the system browser instead.
        onRenderProcessTerminated: (terminationStatus, exitCode) => control.showFallback()

        // Over the page: the web view draws no ring of its own.
        FocusRing {
            shown: webView.activeFocus
            radius: 0
        }
    }

    Rectangle {
        objectName: "loadFailed"
        // Tried again, the keyboard goes to the page coming in.
        Frame.opener: webView
        anchors.fill: parent
        color: Theme.surface
        visible: control.loadFailed

        EmptyState {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
            icon: "wifi_off"
            title: control.failedTitle
            text: control.failedText

            RowLayout {
                spacing: Theme.spacing
                Layout.alignment: Qt.AlignHCenter

                Button {
                    objectName: control.retryButtonName
                    text: "Try again"
                    highlighted: true
                    onClicked: control.retry()

                    FocusRing {
                    }
                }

                Button {
                    objectName: control.openButtonName
                    text: "Open in browser"
                    flat: true
                    onClicked: control.openInBrowserRequested()

                    FocusRing {
                    }
                }
            }
        }
    }
}
