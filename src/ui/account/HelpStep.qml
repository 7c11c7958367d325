import QtQuick
import Vorlane.Appearance

// One numbered step of the help sheet: the badge, the title, the text.
Row {
    id: step

    property string number
    property string title
    property string text

    spacing: 13

    Rectangle {
        objectName: "vorl.help.badge"
        width: 25
        height: 25
        radius: 12.5
        color: Skin.accent
        Text {
            anchors.centerIn: parent
            text: step.number
            font.pixelSize: 12
            font.bold: true
            color: "white"
        }
    }
    Column {
        width: step.width - 25 - 13
        spacing: 4
        Text {
            text: step.title
            font.pixelSize: 14
            font.bold: true
            color: Skin.titleInk
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: step.text
            font.pixelSize: 12
            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
        }
    }
}
