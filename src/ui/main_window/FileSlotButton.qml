import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// One input card of the import screen; a click opens the chooser for its kind.
Button {
    id: slotButton

    property DropZone zone: null
    property int slotIndex: 0
    readonly property var slot: zone?.slots?.[slotIndex] ?? ({})
    readonly property var look: (hovered ? slot.hoverLook : slot.look) ?? ({})

    objectName: "vorl.main.slot." + slotIndex
    // Drawn by the content below; read by assistive technology.
    text: slotButton.slot.title ?? ""
    // What the slot holds ("未选择", the file's name…) for a screen reader.
    Accessible.description: [slotButton.slot.value ?? "", slotButton.slot.detail ?? ""].filter(t => t.length > 0).join("，")
    height: 82
    hoverEnabled: true
    scale: down ? 0.975 : 1
    transform: Translate { y: slotButton.down ? 2 : 0 }
    Behavior on scale { NumberAnimation { duration: 100 } }
    onClicked: zone?.chooseSlot(slotIndex)

    background: Rectangle {
        radius: 15
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: slotButton.look.gradientStart ?? "transparent" }
            GradientStop { position: 1; color: slotButton.look.gradientEnd ?? "transparent" }
        }
        border.width: 1
        border.color: slotButton.look.border ?? "transparent"
    }

    contentItem: Row {
        leftPadding: 12
        spacing: 11
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 12
            color: slotButton.look.tileFill ?? "transparent"
            Symbol {
                anchors.centerIn: parent
                size: 21
                name: slotButton.look.symbol ?? ""
                color: slotButton.look.symbolInk ?? "black"
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: slotButton.width - 12 - 48 - 11 - 12
            spacing: 4
            Text {
                text: slotButton.slot.title ?? ""
                textFormat: Text.PlainText
                font.family: Skin.family("STFangsong")
                font.pixelSize: 13
                color: slotButton.look.titleInk ?? "black"
            }
            Text {
                width: parent.width
                text: slotButton.slot.value ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: Skin.family("STFangsong")
                font.pixelSize: 18
                color: slotButton.look.valueInk ?? "black"
            }
            Text {
                visible: text.length > 0
                text: slotButton.slot.detail ?? ""
                textFormat: Text.PlainText
                font.family: Skin.family("STFangsong")
                font.pixelSize: 13
                color: slotButton.look.detailInk ?? "black"
            }
        }
    }
}
