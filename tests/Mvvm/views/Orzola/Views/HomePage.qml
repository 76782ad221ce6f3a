import QtQuick
import Orzola.Mvvm

Item {
    required property QtObject viewModel
    property var modes: []

    Frame.cacheMode: Frame.Required
    Frame.onNavigatedTo: mode => modes.push(mode)
}
