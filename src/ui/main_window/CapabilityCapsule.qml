import QtQuick
import Vorlane.Appearance

// A glass pill naming one capability: a symbol and a title that is never cut.
Rectangle {
    id: capsule

    property string icon
    property string title
    // The header colours of the import screen.
    property var look: ({})

    width: content.width + 22
    height: 34
    radius: 17
    color: look.capsuleFill ?? "white"
    border.width: 0.8
    border.color: look.capsuleBorder ?? "white"

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 7
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            size: 16
            name: capsule.icon
            color: capsule.look.capsuleIconInk ?? "black"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: capsule.title
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.bold: true
            font.letterSpacing: 1
            color: capsule.look.capsuleTitleInk ?? "black"
        }
    }
}
