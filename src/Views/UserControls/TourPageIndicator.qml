pragma ComponentBehavior: Bound
import QtQuick
import Orzola.Views

// The dots under the tour's slides; hidden on the first and the last slide.
Item {
    id: indicator

    property int pageCount: 0
    property int selectedIndex: 0

    implicitWidth: ellipsePnl.implicitWidth
    implicitHeight: ellipsePnl.implicitHeight
    Accessible.role: Accessible.Indicator
    Accessible.name: "Slide " + (selectedIndex + 1) + " of " + pageCount

    Row {
        id: ellipsePnl

        objectName: "ellipsePnl"
        // Collapsed when loaded; the slides between the first and the last show it.
        visible: indicator.selectedIndex !== 0 && indicator.selectedIndex !== indicator.pageCount - 1 && indicator.pageCount > 0
        spacing: Theme.spacing

        Repeater {
            model: 5

            Rectangle {
                required property int index

                objectName: "ell" + index
                width: 10
                height: 10
                radius: 5
                color: index === indicator.selectedIndex ? Theme.pageIndicatorSelected : Theme.pageIndicator

                Behavior on color  {
                    ColorAnimation {
                        duration: 150
                    }
                }
            }
        }
    }
}
