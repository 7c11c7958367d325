import QtQuick
import Vorlane.Appearance

// The label of the application's small close buttons: a bold "xmark" of
// `glyphSize` centred in a square of `side`, in the button's colour.
Item {
    id: label

    property real glyphSize: 12
    property real side: 30
    property color color: "black"

    width: side
    height: side
    implicitWidth: side
    implicitHeight: side

    Symbol {
        anchors.centerIn: parent
        name: "xmark"
        size: label.glyphSize * 1.25
        color: label.color
    }
}
