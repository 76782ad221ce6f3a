import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Mvvm
import MvvmTest

TestCase {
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
}
