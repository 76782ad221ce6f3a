import QtQuick

// The tour's slides, one per page, swiped or flicked sideways. It publishes the horizontal
// offset at which the view comes to rest, for the page's bindings.
ListView {
    id: flipView

    property real horizontalScrollOffset: 0

    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    highlightRangeMode: ListView.StrictlyEnforceRange
    highlightMoveDuration: 400
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    keyNavigationEnabled: true

    // The slide the view is heading for decides: a flick changes it as soon as it is known.
    onCurrentIndexChanged: horizontalScrollOffset = currentIndex * width
    onWidthChanged: horizontalScrollOffset = currentIndex * width
}
