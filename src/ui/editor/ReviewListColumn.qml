pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Editor
import Vorlane.Workbench

// The review sheet's main column: the video check pane beside the list for
// portrait media in a wide column, over it for other pictures, and the list
// alone without a picture. The list panel holds the warning banner (when the
// automatic check did not finish), the transport strip, a divider and the
// lines.
Item {
    id: column

    property ChineseSubtitleReviewView workbench: null
    // ReviewList.ColumnLayout: 0 list only, 1 stacked, 2 side by side.
    readonly property int layout: layoutProbe.columnLayout
    readonly property real aspect: column.workbench ? column.workbench.previewCanvas.exportWidth
                                                      / Math.max(column.workbench.previewCanvas.exportHeight, 1) : 16 / 9
    readonly property alias lineList: lineList

    objectName: "reviewListColumn"

    ReviewList {
        id: layoutProbe
        workbench: column.workbench
        offeredWidth: column.width
    }

    SplitView {
        id: split
        anchors.fill: parent
        orientation: column.layout === 2 ? Qt.Horizontal : Qt.Vertical // qmllint disable type property
        handle: Rectangle {
            implicitWidth: 1
            implicitHeight: 1
            color: Qt.alpha(Skin.bodyInk, Skin.skin === "forest" ? 0.18 : 0.12)
        }

        VideoCheckPaneView {
            visible: column.layout !== 0
            workbench: column.workbench
            aspect: column.aspect
            SplitView.minimumWidth: column.layout === 2 ? 240 : 0
            SplitView.preferredWidth: column.layout === 2 ? 340 : split.width
            SplitView.maximumWidth: column.layout === 2 ? 500 : Infinity
            SplitView.minimumHeight: column.layout === 1 ? 120 : 0
            SplitView.preferredHeight: column.layout === 1 ? 280 : split.height
        }

        Rectangle {
            objectName: "reviewListPanel"
            SplitView.fillWidth: true
            SplitView.fillHeight: true
            SplitView.minimumWidth: column.layout === 2 ? 520 : 0
            SplitView.minimumHeight: column.layout === 1 ? 200 : 0
            color: Skin.panelFillColor

            Column {
                id: top
                width: parent.width

                Rectangle {
                    objectName: "reviewBanner"
                    visible: layoutProbe.showsBanner
                    width: parent.width
                    height: visible ? bannerRow.implicitHeight + 22 : 0
                    color: Qt.alpha(Skin.warmInk, 0.1)
                    Row {
                        id: bannerRow
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "exclamationmark.triangle.fill"
                            size: 12.5
                            color: Skin.warmInk
                        }
                        Text {
                            text: "自动检查未完成，请重点核对关键内容"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Skin.warmInk
                        }
                    }
                }
                WorkbenchDivider {
                    visible: layoutProbe.showsBanner
                    width: parent.width
                }
                Item {
                    width: parent.width
                    height: column.workbench ? 64 : 0
                    TransportBar {
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        transport: column.workbench?.transport ?? null
                        player: column.workbench?.audioPlayer ?? null
                    }
                }
                WorkbenchDivider {
                    objectName: "reviewListDivider"
                    width: parent.width
                }
            }

            ReviewLineList {
                id: lineList
                anchors.top: top.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                workbench: column.workbench
            }
        }
    }
}
