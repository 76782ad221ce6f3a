import QtQuick
import QtQuick.Controls

// The navigation shell's page; its menu and content frame come with the shell.
Page {
}
