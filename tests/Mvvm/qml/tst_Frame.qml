import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Mvvm
import MvvmTest

TestCase {
    id: testCase

    name: "FrameInStackView"
    width: 400
    height: 400
    visible: true
    when: windowShown

    StackView {
        id: view

        anchors.fill: parent

        Frame {
            id: frame

            stackView: view
        }
    }

    function initTestCase() {
        Navigation.attach(frame);
    }

    function test_stackViewShowsTheFramesPages() {
        verify(Navigation.navigateToHome());
        const home = view.currentItem;
        compare(home, frame.Content);
        compare(view.depth, 1);
        verify(home.viewModel.IsActive);
        verify(Navigation.navigateToDetail("42"));
        tryCompare(view, "busy", false);
        const detail = view.currentItem;
        Navigation.watch(detail);
        compare(detail, frame.Content);
        compare(view.depth, 1);
        compare(detail.viewModel.Parameter, "42");
        verify(!home.viewModel.IsActive);
        verify(frame.CanGoBack);
        verify(frame.GoBack());
        tryCompare(view, "busy", false);
        // The home page is cached: the very same page and view model come back.
        compare(view.currentItem, home);
        compare(view.depth, 1);
        verify(home.viewModel.IsActive);
        verify(!frame.CanGoBack);
        // The detail page is not cached: it is gone once its transition has ended.
        tryVerify(() => !Navigation.watchedIsAlive());
    }

    Component {
        id: acceptingPage

        Item {
            Frame.onBackRequested: event => event.accepted = true
        }
    }

    Component {
        id: decliningPage

        Item {
            Frame.onBackRequested: event => event.accepted = false
        }
    }

    Component {
        id: listeningPage

        Item {
            property int heard: 0

            Frame.onBackRequested: ++heard
        }
    }

    Component {
        id: plainPage

        Item {
        }
    }

    // Back stays on a page only when its handler accepts the event, each time anew.
    function test_backRequest_data() {
        return [{
                "tag": "accepted",
                "page": acceptingPage,
                "taken": true
            }, {
                "tag": "declined",
                "page": decliningPage,
                "taken": false
            }, {
                "tag": "heard, left alone",
                "page": listeningPage,
                "taken": false
            }, {
                "tag": "no handler",
                "page": plainPage,
                "taken": false
            }];
    }

    function test_backRequest(data) {
        const page = createTemporaryObject(data.page, testCase);
        verify(page);
        compare(Navigation.requestBack(page), data.taken);
        gc();
        compare(Navigation.requestBack(page), data.taken);
    }
}
