import QtQuick
import Vorlane.Appearance
import Vorlane.MainWindow

// The row of processing stages: done ones checked, the current one with the
// live label, pending ones dimmed.
Item {
    id: trackerView

    property ProcessingStageTracker tracker: null
    implicitHeight: row.height + 24
    height: implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: tracker?.accessibilityLabel ?? ""

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: trackerView.tracker?.backgroundFill ?? "transparent"
        border.width: 1
        border.color: trackerView.tracker?.borderInk ?? "transparent"
    }

    Row {
        id: row
        x: 16
        y: 12
        width: parent.width - 32
        Repeater {
            model: trackerView.tracker?.rows ?? []
            delegate: Row {
                id: stage
                required property var modelData
                Column {
                    width: stage.parent ? (stage.parent.width - 2 * 25) / 3 : 0
                    spacing: 5
                    opacity: stage.modelData.opacity
                    Behavior on opacity { NumberAnimation { duration: 240 } }
                    Row {
                        spacing: 8
                        Item {
                            width: 18
                            height: 24
                            Symbol {
                                anchors.centerIn: parent
                                name: stage.modelData.symbol
                                size: 15
                                color: stage.modelData.rowInk
                            }
                        }
                        Text {
                            text: stage.modelData.title
                            textFormat: Text.PlainText
                            font: Skin.font(18, stage.modelData.semibold ? 600 : 500)
                            color: stage.modelData.titleInk
                        }
                    }
                    Text {
                        width: parent.width
                        text: stage.modelData.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: stage.modelData.detailInk
                    }
                }
                Item {
                    visible: !stage.modelData.last
                    width: visible ? 25 : 0
                    height: 48
                    Rectangle {
                        x: 12
                        width: 1
                        height: 48
                        color: stage.modelData.dividerInk
                    }
                }
            }
        }
    }
}
