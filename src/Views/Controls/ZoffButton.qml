import QtQuick
import QtQuick.Templates as T
import Orzola.Mvvm
import Orzola.Views

// The Zof toggle of a recipe: saved (Zoffed) or not (NotZoffed). It can refuse to toggle by
// itself, so that its state follows only what its binding sets; a click is still a click.
// A grid shows many of these at once, so at rest the button is one picture whose source
// follows the checked state; the ring, the hover and check animations and the "Zof!" are made
// the first time they are needed.
T.CheckBox {
    id: control

    // When false a click leaves the checked state as it is; bindings still change it.
    property bool canToggle: true
    // Whether changes of the checked state animate.
    property bool isAnimationEnabled: false
    // The first state is shown at once; only later changes may animate.
    property bool firstStateShown: false
    // The recipe it saves, for its accessible name.
    property string recipeName: ""

    readonly property string checkStateName: checkState === Qt.Checked ? "Zoffed" : "NotZoffed"

    // A press saves or un-saves the recipe.
    Frame.writes: true

    // What a click does, from the keys of a view that holds the button without focus.
    function press() {
        checkState = nextState();
        clicked();
    }

    // The state a click moves to.
    function nextState(): int {
        if (!canToggle)
            return checkState;
        return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked;
    }

    // Pops the "Zof!" over the button when `saved` holds and animations are on.
    function showZofText(saved: bool) {
        makeExtras();
        (extras.item as ZoffButtonExtras).showZofText(saved, isAnimationEnabled);
    }

    function makeExtras() {
        if (extras.status === Loader.Null)
            extras.setSource("ZoffButtonExtras.qml", {
                    "button": control,
                    "look": zofLook
                });
    }

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    spacing: 0
    indicator: null
    background: null
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: recipeName.length === 0 ? (checked ? "Remove from my Zofs" : "Zof this recipe") : checked ? "Remove " + recipeName + " from my Zofs" : "Zof " + recipeName

    // Interpreted: 6.4 compiles no function value (arrow function or closure).
    nextCheckState: function () {
        return control.nextState();
    }

    Component.onCompleted: firstStateShown = true
    onHoveredChanged: makeExtras()
    onPressedChanged: makeExtras()
    onVisualFocusChanged: makeExtras()
    onCheckStateChanged: {
        if (isAnimationEnabled && firstStateShown) {
            makeExtras();
            (extras.item as ZoffButtonExtras).playCheck(checkState === Qt.Checked);
        }
    }

    Image {
        id: zofLook

        objectName: "zofLook"
        anchors.fill: parent
        source: Theme.assets + (control.checkState === Qt.Checked ? "zof-on.svg" : "zof-off.svg")
        // Drawn off the UI thread the first time; later buttons find it in the cache.
        asynchronous: true
        sourceSize.width: Math.ceil(width)
        sourceSize.height: Math.ceil(height)
    }

    // Made by makeExtras(), from its file: a loader given a component would hold one more
    // object in every button.
    Loader {
        id: extras

        anchors.fill: parent
        z: 10
    }
}
