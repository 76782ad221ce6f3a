// Would be found if the shorter namespace mapping won over the longer one.
import QtQuick

Item {
}
