pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// Cuisines, courses or techniques: a click chooses or drops one.
// The delegate's reads of a filter stay interpreted: Qt 6.4 compiles no property of a filter
// held as var.
ListView {
    id: optionList

    // The listed filters (a collection of the view model).
    property alias filters: filterSelection.filters
    property alias kind: filterSelection.kind
    // The Ids of the options shown as chosen, each mapped to true.
    readonly property alias selectedIds: filterSelection.selectedIds
    readonly property FilterSelection selection: filterSelection

    // A click on an option, after its selection has changed.
    signal filterClicked(var filter)

    function filterAt(row: int): var {
        return filterSelection.filterAt(row);
    }

    model: filterSelection.filters
    clip: true
    Layout.fillWidth: true
    Layout.fillHeight: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    Accessible.name: "Options"

    // The rows take no focus: Tab stops once at the list, the arrows walk it and Return or
    // Space chooses or drops the row walked to, as a click does.
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space) {
            return;
        }
        event.accepted = true;
        if (!event.isAutoRepeat && currentItem) {
            (currentItem as CheckDelegate).toggle();
            (currentItem as CheckDelegate).clicked();
        }
    }

    FilterSelection {
        id: filterSelection
    }

    delegate: CheckDelegate {
        id: optionRow

        required property var item

        width: ListView.view.width
        text: item.Name
        checked: optionList.selection.selectedIds[item.Id] === true
        onClicked: {
            optionList.selection.setSelected(item.Id, checked);
            optionList.filterClicked(item);
        }

        FocusRing {
            shown: optionRow.ListView.isCurrentItem && optionRow.ListView.view.activeFocus
        }
    }
}
