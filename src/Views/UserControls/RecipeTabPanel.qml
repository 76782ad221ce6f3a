import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The recipe screen's tab panel: ingredients, nutrition and directions under headers that show
// each one's figure, with the toggle that maximizes the panel. Its states and gestures come from
// the tab controller; the screen places it.
// The templates' bindings stay interpreted: their reads of ids of the file (panel, tabControl)
// compile only in bound components, which Qt 6.4 cannot make in the tab control of another
// file, and 6.4 compiles no instanceof.
ManipulationInputProcessor {
    id: panel

    required property RecipeDetailViewModel viewModel
    required property RecipeDetailTabController controller
    // Wide, the toggle shows on the minimized panel too.
    property bool wide: false
    property bool minimized: false
    property int slideDuration: 250
    readonly property alias headerHeight: tabControl.headerHeight
    readonly property alias selectedItem: tabControl.selectedItem
    // The maximize toggle in the headers, and the control that takes the keyboard from it
    // once the headers have gone above the window.
    property Item maximizeButton: null
    property Item restoreButton: null
    // Whether the collections panel lies over the headers' end, where the toggle is; narrow,
    // over all of them.
    property bool covered: false

    // The first place, on arriving, is taken at once.
    Behavior on y  {
        enabled: panel.controller.pageLoaded

        NumberAnimation {
            duration: panel.slideDuration
            easing: ExponentialEase.easeInOut
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    TabControl {
        id: tabControl

        objectName: "TabControl"
        anchors.fill: parent
        headerHeight: 64
        contentEnabled: !panel.minimized
        model: panel.viewModel.RecipeDetails
        showSelectionIndicator: panel.controller.showSelectionIndicator
        headerBackground: Theme.accent
        alternatingHeaderBackground: Qt.darker(Theme.accent, 1.12)

        onHeaderTapped: item => panel.controller.headerTapped(item)
        onItemsChanged: panel.controller.tabItemsChanged()

        Binding {
            target: tabControl.headerPanel
            property: "enabled"
            value: panel.controller.interactive && (panel.wide || !panel.covered)
        }

        headerTemplate: Component {
            ColumnLayout {
                property var modelData

                spacing: 0

                Label {
                    objectName: "headerValue"
                    text: parent.modelData ? DetailValueConverter.Convert(parent.modelData.Value, parent.modelData.Unit) : ""
                    color: Theme.accentForeground
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    // A narrow header makes the value smaller rather than cut it.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingSmall
                    Layout.rightMargin: Theme.spacingSmall
                }

                Label {
                    text: parent.modelData ? parent.modelData.Name.toUpperCase() : ""
                    color: Theme.accentForeground
                    opacity: 0.85
                    font.pixelSize: Theme.fontSmall
                    font.letterSpacing: 0.8
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }

        headerAccessory: Component {
            IconButton {
                id: maximizeToggle

                objectName: "MaximizeButton"
                Frame.opener: panel.restoreButton
                Component.onCompleted: panel.maximizeButton = maximizeToggle
                enabled: !panel.covered
                checkable: true
                checked: panel.controller.maximizeButtonChecked
                visible: panel.wide || !panel.minimized
                Accessible.name: checked ? "Restore the panel" : "Maximize the panel"
                onClicked: panel.controller.maximizeButtonClicked(checked)
                iconName: checked ? "fullscreen_exit" : "fullscreen"
                iconColor: Theme.accentForeground
            }
        }

        // Each tab's view, by the naming convention of its view model.
        itemTemplate: Component {
            Loader {
                property var modelData

                // Minimized, its keyboard goes back to the headers that open it.
                Frame.opener: tabControl.headerListView
                // The directions' web view is costly: it is made only once its tab has been
                // shown for this recipe, not on every visit to the screen.
                property bool shown: false
                property var loadedFor: null
                readonly property bool selected: modelData !== undefined && modelData !== null && tabControl.selectedItem === modelData

                function load() {
                    const view = modelData instanceof RecipeDirectionsViewModel && !shown ? "" : ViewLocator.viewUrlFor(modelData);
                    if (view.toString().length === 0) {
                        loadedFor = null;
                        source = "";
                        return;
                    }
                    if (item && loadedFor === modelData) {
                        return;
                    }
                    loadedFor = modelData;
                    setSource(view, {
                            "viewModel": modelData
                        });
                }

                onModelDataChanged: {
                    shown = selected;
                    load();
                }
                onSelectedChanged: {
                    if (selected && !shown) {
                        shown = true;
                        load();
                    }
                }
            }
        }
    }
}
