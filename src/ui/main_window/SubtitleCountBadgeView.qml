import QtQuick
import Vorlane.Appearance

// Lines and characters of the result, in the skin's badge.
Item {
    id: badge

    property int lines: 0
    property int characters: 0
    property string label: ""

    readonly property bool forest: Skin.dark
    implicitWidth: row.implicitWidth + 32
    implicitHeight: forest ? 36 : 34
    Accessible.role: Accessible.StaticText
    Accessible.name: badge.label

    Rectangle {
        anchors.fill: parent
        radius: badge.forest ? 11 : height / 2
        border.width: badge.forest ? 0.8 : 1
        border.color: badge.forest ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(1, 1, 1, 0.9)
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: badge.forest ? Qt.rgba(0.09, 0.222, 0.176, 0.94) : Qt.rgba(1, 1, 1, 0.78) }
            GradientStop { position: 0.5; color: badge.forest ? Qt.rgba(0.077, 0.197, 0.155, 0.94) : Qt.rgba(0.70, 0.74, 0.81, 0.72) }
            GradientStop { position: 1; color: badge.forest ? Qt.rgba(0.064, 0.172, 0.135, 0.94) : Qt.rgba(0.48, 0.53, 0.62, 0.64) }
        }
        Rectangle {
            visible: !badge.forest
            anchors.fill: parent
            anchors.margins: 1
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(0.33, 0.38, 0.46, 0.42)
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10

        Row {
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                name: "captions.bubble"
                color: badge.forest ? Skin.forestMintLight : Skin.titleInk
            }
            Text {
                objectName: "vorl.result.lineCount"
                text: badge.forest ? badge.lines : badge.lines + " 条字幕"
                font: badge.forest ? Skin.font(13.5, 700) : Skin.font(14, 600)
                color: badge.forest ? Skin.forestMist : Skin.titleInk
            }
            Text {
                visible: badge.forest
                text: "条字幕"
                font: Skin.font(13.5, 500)
                color: Skin.forestSage
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: badge.forest ? 14 : 15
            radius: 0.5
            color: badge.forest ? Qt.rgba(0.56, 0.8, 0.69, 0.28) : Qt.alpha(Skin.bodyInk, 0.12)
        }
        Row {
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "vorl.result.characterCount"
                text: badge.forest ? badge.characters : badge.characters + " 个字"
                font: badge.forest ? Skin.font(13.5, 700) : Skin.font(14, 600)
                color: badge.forest ? Skin.forestMist : Skin.titleInk
            }
            Text {
                visible: badge.forest
                text: "个字"
                font: Skin.font(13.5, 500)
                color: Skin.forestSage
            }
        }
    }
}
