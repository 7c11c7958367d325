import QtQuick
import Vorlane.Appearance
import Vorlane.Preview

// The export button; while a video export runs, the cancel button and the
// disabled button with the running percentage in its place, so a second
// export cannot start from here. The row sits 4 points low.
Item {
    id: actions

    property alias session: exports.session
    readonly property PreviewExportActionsModel model: exports

    implicitWidth: exports.videoExportRunning ? running.implicitWidth : exportButton.implicitWidth
    implicitHeight: 46 + 4

    PreviewExportActionsModel { id: exports }

    PrimaryButtonStyle {
        id: exportButton
        objectName: "vorl.main.export"
        visible: !exports.videoExportRunning
        anchors.right: parent.right
        y: 4
        text: exports.exportButtonTitle
        Accessible.name: exports.exportButtonTitle
        labelTracking: 1.6
        strongLabel: true
        quietUntilPressed: true
        fixedWidth: 132
        fixedHeight: 46
        fontSize: 15
        onClicked: exports.requestExport()
    }

    Row {
        id: running
        visible: exports.videoExportRunning
        anchors.right: parent.right
        y: 4
        spacing: 8

        Rectangle {
            id: cancel
            objectName: "vorl.main.cancelExport"
            anchors.verticalCenter: parent.verticalCenter
            width: 88
            height: 42
            radius: height / 2
            color: Qt.alpha(Skin.panelFillColor, 0.72)
            border.width: 1
            border.color: Qt.alpha(Skin.bodyInk, 0.96 * 0.24)
            Accessible.role: Accessible.Button
            Accessible.name: "取消"
            Accessible.onPressAction: exports.cancelExport()

            Row {
                anchors.centerIn: parent
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "xmark.circle.fill"
                    size: 12.5
                    color: Qt.alpha(Skin.bodyInk, 0.96)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "取消"
                    font: Skin.font(12.5, 600)
                    color: Qt.alpha(Skin.bodyInk, 0.96)
                }
            }

            TapHandler { onTapped: exports.cancelExport() }
        }

        PrimaryButtonStyle {
            objectName: "vorl.main.exportProgress"
            text: exports.exportButtonTitle
            Accessible.name: exports.exportButtonTitle
            disabled: true
            enabled: false
            labelTracking: 1.6
            strongLabel: true
            quietUntilPressed: true
            fixedWidth: 132
            fixedHeight: 46
            fontSize: 15
        }
    }
}
