import QtQuick
import Orzola.Mvvm

Item {
    property QtObject viewModel

    Frame.cacheMode: Frame.Disabled
}
