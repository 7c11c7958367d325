import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls

// The script menu, then "确认中文" or, once confirmed, the badge with
// "修改中文". It shows the values it is given and reports the actions.
Row {
    id: row

    property string variantTitle: "简体"
    property var variantOptions: []
    property bool confirmed: false
    property color ink: Skin.titleInk

    signal variantChosen(string option)
    signal confirmRequested()
    signal editRequested()

    height: 44
    spacing: 12

    GreenSelectionMenu {
        objectName: "variantMenu"
        anchors.verticalCenter: parent.verticalCenter
        title: row.variantTitle
        options: row.variantOptions
        maximumWidth: 96
        labelHeight: 36
        labelFontSize: 15
        foregroundColor: row.ink
        onSelected: option => row.variantChosen(option)
    }

    Item { width: 1; height: 1 }

    ConfirmChineseButtonStyle {
        objectName: "confirmButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.confirmed
        text: "确认中文"
        onClicked: row.confirmRequested()
    }

    Row {
        objectName: "confirmedBadge"
        anchors.verticalCenter: parent.verticalCenter
        visible: row.confirmed
        width: 192
        spacing: 7
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: 12
                color: Qt.rgba(row.ink.r, row.ink.g, row.ink.b, 0.86)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "中文已确认"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Qt.rgba(row.ink.r, row.ink.g, row.ink.b, 0.86)
            }
        }
        Rectangle {
            objectName: "editButton"
            anchors.verticalCenter: parent.verticalCenter
            width: editLabel.implicitWidth + 18
            height: 26
            radius: 13
            color: Qt.rgba(1, 1, 1, 0.12)
            border.width: 0.8
            border.color: Qt.rgba(row.ink.r, row.ink.g, row.ink.b, 0.2)
            Row {
                id: editLabel
                anchors.centerIn: parent
                spacing: 4
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "pencil"; size: 11; color: row.ink }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "修改中文"
                    font.pointSize: 8.625  // 11.5 px at 96 dpi
                    font.weight: Font.DemiBold
                    color: row.ink
                }
            }
            HoverHandler { id: editHover }
            ToolTip.visible: editHover.hovered
            ToolTip.text: "返回中文编辑状态，修改后需要重新确认"
            TapHandler { onTapped: row.editRequested() }
            Accessible.role: Accessible.Button
            Accessible.name: "修改中文"
            Accessible.onPressAction: row.editRequested()
        }
    }
}
