import QtQuick
import QtQuick.Layouts

// A grid that clips what it holds to its own bounds.
GridLayout {
    clip: true
}
