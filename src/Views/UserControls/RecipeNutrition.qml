import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// The nutrition tab: the service's estimates per serving, each with its share of the daily
// value where the estimate has one.
Pane {
    id: view

    required property RecipeNutritionViewModel viewModel

    // Bumped on every change of the nutrients, so the values are read again.
    property int revision: 0

    function valueOf(parameter: string): string {
        return revision >= 0 ? (NutrientConverter.Convert(view.viewModel ? view.viewModel.Nutrients : null, parameter) ?? "") : "";
    }

    // A row shows only a nutrient with an estimate; the keyboard never rests on a hidden one.
    function rowShown(index: int): bool {
        const name = nutrients.get(index).name;
        return valueOf(name + "|DisplayQuantity|Unit").length > 0 || valueOf(name + "|Percent").length > 0;
    }

    // The first shown row from `index` on, walking by `step`; -1 for none.
    function shownRow(index: int, step: int): int {
        if (index < 0 || index >= nutrients.count) {
            return -1;
        }
        return rowShown(index) ? index : shownRow(index + step, step);
    }

    // Where an arrow moves the current row: to the next shown one, else nowhere.
    function rowAfter(index: int, step: int): int {
        const next = shownRow(index + step, step);
        return next >= 0 ? next : index;
    }

    function keepCurrentRowShown() {
        if (rows.currentIndex >= 0 && rowShown(rows.currentIndex)) {
            return;
        }
        const next = shownRow(Math.max(rows.currentIndex, 0), 1);
        rows.currentIndex = next >= 0 ? next : shownRow(nutrients.count - 1, -1);
    }

    onRevisionChanged: keepCurrentRowShown()
    padding: 0
    background: Rectangle {
        color: Theme.surface
    }

    Connections {
        target: view.viewModel ? view.viewModel.Nutrients : null

        function onModelReset() {
            ++view.revision;
        }
        function onRowsInserted() {
            ++view.revision;
        }
        function onRowsRemoved() {
            ++view.revision;
        }
        function onDataChanged() {
            ++view.revision;
        }
    }

    ListView {
        id: rows

        objectName: "nutrientRows"
        anchors.fill: parent
        visible: view.viewModel ? view.viewModel.HasNutrients : false
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // One stop for the whole list; the arrow keys walk its rows.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Keys.onUpPressed: rows.currentIndex = view.rowAfter(rows.currentIndex, -1)
        Keys.onDownPressed: rows.currentIndex = view.rowAfter(rows.currentIndex, 1)
        onActiveFocusChanged: if (activeFocus)
            view.keepCurrentRowShown()
        Accessible.role: Accessible.List
        Accessible.name: "Nutrition"
        ScrollBar.vertical: ScrollBar {
        }
        model: ListModel {
            id: nutrients

            ListElement {
                name: "Calories"
                caption: "Calories"
                indent: false
            }
            ListElement {
                name: "TotalFat"
                caption: "Total Fat"
                indent: false
            }
            ListElement {
                name: "SaturatedFat"
                caption: "Saturated Fat"
                indent: true
            }
            ListElement {
                name: "Cholesterol"
                caption: "Cholesterol"
                indent: false
            }
            ListElement {
                name: "Sodium"
                caption: "Sodium"
                indent: false
            }
            ListElement {
                name: "Carbohydrate"
                caption: "Carbohydrates"
                indent: false
            }
            ListElement {
                name: "DietaryFiber"
                caption: "Dietary Fiber"
                indent: true
            }
            ListElement {
                name: "Sugar"
                caption: "Sugars"
                indent: true
            }
            ListElement {
                name: "Protein"
                caption: "Protein"
                indent: false
            }
        }

        header: RowLayout {
            width: ListView.view.width
            height: 32
            spacing: Theme.spacing

            Item {
                Layout.fillWidth: true
            }

            Label {
                text: "% Daily Value"
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSmall
                Layout.rightMargin: Theme.spacingLarge
            }
        }

        delegate: Rectangle {
            id: row

            required property string name
            required property string caption
            required property bool indent
            required property int index

            // These two stay interpreted: they compile only in a bound delegate, and 6.4 makes no list header in a bound file.
            readonly property string amount: view.valueOf(name + "|DisplayQuantity|Unit")
            readonly property string share: view.valueOf(name + "|Percent")

            objectName: "nutrient" + name
            width: ListView.view.width
            height: visible ? 40 : 0
            visible: amount.length > 0 || share.length > 0
            color: index % 2 === 0 ? Theme.accentRowTint : "transparent"

            FocusRing {
                shown: row.ListView.view.activeFocus && row.ListView.isCurrentItem
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingLarge + (row.indent ? Theme.spacingLarge : 0)
                anchors.rightMargin: Theme.spacingLarge
                spacing: Theme.spacing

                Label {
                    text: row.caption
                    color: Theme.foreground
                    font.pixelSize: Theme.fontBody
                    font.bold: !row.indent
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }

                Label {
                    objectName: "amount"
                    text: row.amount
                    color: Theme.foreground
                    font.pixelSize: Theme.fontBody
                }

                Label {
                    objectName: "share"
                    text: row.share
                    color: Theme.accent
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 56
                }
            }
        }
    }

    Label {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spacingExtraLarge
        visible: view.viewModel ? !view.viewModel.HasNutrients : false
        text: "There is no nutrition estimate for this recipe."
        color: Theme.secondaryForeground
        font.pixelSize: Theme.fontBody
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
