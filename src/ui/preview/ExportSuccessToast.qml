import QtQuick
import Vorlane.Appearance
import Vorlane.Preview

// The capsule that confirms a finished export: the session's message as
// plain text after a check mark, on the strong accent in its ink. It fades and
// grows in while `shown` and out after.
Item {
    id: toast

    property string message: ""
    property bool shown: false

    implicitWidth: content.implicitWidth + 30
    implicitHeight: 36
    Accessible.role: Accessible.StaticText
    Accessible.name: toast.message

    EaseOutValue {
        id: appearance
        duration: 160
        target: toast.shown ? 1 : 0
    }
    visible: appearance.value > 0
    opacity: appearance.value
    scale: 0.96 + 0.04 * appearance.value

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
            color: Skin.onAccentInk
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: toast.message
            textFormat: Text.PlainText
            font: Skin.font(13, 600)
            color: Skin.onAccentInk
        }
    }
}
