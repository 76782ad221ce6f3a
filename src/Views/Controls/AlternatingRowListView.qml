import QtQuick
import Orzola.Views

// A list whose rows alternate between two backgrounds. Delegates take theirs from
// `ListView.view.rowBackgroundAt(index)`; undefined means "keep your own".
ListView {
    id: list

    // Colours, or null for none; the first row (index 0) takes the alternating one.
    property var rowBackground: null
    property var alternatingRowBackground: null
    // Where the chosen one is null.
    property color background: "transparent"

    function rowBackgroundAt(index: int): var {
        return AlternatingRowBackground.At(index, rowBackground, alternatingRowBackground, background);
    }
}
