import QtQuick
import Vorlane.Appearance
import Vorlane.Preview

// The capsule that confirms a finished export: the session's message as
// plain text after a check mark, white on the strong accent.
Item {
    id: toast

    property string message: ""

    implicitWidth: content.implicitWidth + 30
    implicitHeight: 36
    Accessible.role: Accessible.StaticText
    Accessible.name: toast.message

    ExportSuccessToastSurface {
        x: -shadowMargin
        y: -shadowMargin
        width: toast.width + 2 * shadowMargin
        height: toast.height + 2 * shadowMargin
        fill: Skin.accentStrong
        shadowColor: Qt.alpha(Skin.shadow, Skin.shadow.a * 0.34)
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark.circle.fill"
            size: 13
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: toast.message
            textFormat: Text.PlainText
            font: Skin.font(13, 600)
            color: "white"
        }
    }
}
