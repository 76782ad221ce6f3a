pragma ComponentBehavior: Bound
import QtQuick
import Orzola.Views

// The items of `model` one under another, on backgrounds alternating by row; each row is
// `delegate` with `modelData` and `index` in reach.
Column {
    id: items

    property alias model: repeater.model
    property Component delegate
    property var rowBackground: null
    property var alternatingRowBackground: null
    property color background: "transparent"

    function rowBackgroundAt(index: int): var {
        return AlternatingRowBackground.At(index, rowBackground, alternatingRowBackground, background);
    }

    Repeater {
        id: repeater

        Rectangle {
            id: row

            required property int index
            required property var modelData

            width: parent.width
            height: loader.height
            color: items.rowBackgroundAt(index) ?? "transparent"

            Loader {
                id: loader

                property int index: row.index
                property var modelData: row.modelData

                width: parent.width
                sourceComponent: items.delegate
            }
        }
    }
}
