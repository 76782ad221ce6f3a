import QtQuick
import QtQuick.Layouts

// A grid that clips what it holds to its own bounds.
// No page places it now; it stays on purpose, as the one clipping grid a page reaches for
// instead of a GridLayout with clip set by hand.
GridLayout {
    clip: true
}
