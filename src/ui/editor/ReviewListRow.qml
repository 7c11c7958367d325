pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Editor
import Vorlane.Workbench

// One main-track line of the review list: number, start and end times, the
// play button and the row menu over the line's editor. The current row
// carries the card, its outline and the accent bar; a selected row only the
// light play button. A click anywhere (into the text too) selects the row.
Item {
    id: row

    required property ReviewList list // made by the list; never null there
    required property int index
    required property string draftId
    required property real start
    required property real end
    required property bool hasStyleOverride

    readonly property ChineseSubtitleReviewView workbench: row.list?.workbench ?? null
    readonly property bool isCurrent: (row.list?.currentDraftId ?? "") === row.draftId
    readonly property bool highlighted: row.isCurrent || (row.list !== null && row.list.selectionRevision >= 0 && row.list.isSelected(row.draftId))
    readonly property bool playing: row.isCurrent && (row.workbench?.audioPlayer.isPlaying ?? false)
    readonly property bool forest: Skin.skin === "forest"
    readonly property color accent: row.forest ? Skin.forestPink : Qt.rgba(0.10, 0.48, 1.0, 1)
    readonly property var commands: editor.model.commands
    readonly property alias editor: editor

    implicitHeight: content.implicitHeight + 28
    objectName: "reviewRow-" + row.index
    // Tab goes through the rows in the lines' order, however they were built.
    Component.onCompleted: row.list?.keepInReadingOrder(row)
    onIndexChanged: row.list?.keepInReadingOrder(row)

    // Background: the current row's card, or the skin's row fill; the separator.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: row.isCurrent ? 6 : 0
            anchors.rightMargin: anchors.leftMargin
            anchors.topMargin: row.isCurrent ? 3 : 0
            anchors.bottomMargin: anchors.topMargin
            radius: row.isCurrent ? 12 : 0
            visible: row.isCurrent || row.forest
            color: row.isCurrent ? (row.forest ? Skin.forestDeep5 : Qt.rgba(1, 1, 1, 0.78)) : "transparent"
            gradient: row.isCurrent ? null : forestRowFill
            Gradient {
                id: forestRowFill
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.075) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.025) }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            height: 1
            color: Qt.rgba(1, 1, 1, 0.11)
        }
    }

    // The current row's outline and accent bar.
    Rectangle {
        objectName: "currentRowOutline"
        visible: row.isCurrent
        anchors.fill: parent
        anchors.margins: 6
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        radius: 12
        color: "transparent"
        border.width: 1.2
        border.color: Qt.alpha(row.accent, 0.55)
    }
    Rectangle {
        visible: row.isCurrent
        x: 6
        y: 14
        width: 4
        height: Math.max(row.height - 28, 0)
        radius: 2
        color: row.accent
    }

    Column {
        id: content
        x: 16
        y: 14
        width: row.width - 32
        spacing: 8

        Row {
            id: header
            width: parent.width
            height: 32
            spacing: 8

            Item {
                width: 24
                height: parent.height
                Text {
                    id: number
                    objectName: "rowNumber"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.list?.rowNumber(row.index) ?? ""
                    font.family: Skin.monospaceFamily
                    font.pixelSize: 12
                    font.bold: true
                    color: row.isCurrent ? (row.forest ? Skin.accentAlt : Qt.rgba(0, 0, 0, 0.76))
                                         : (row.forest ? Qt.rgba(1, 1, 1, 0.48) : Qt.rgba(0, 0, 0, 0.62))
                }
                StyleOverrideBadge {
                    visible: row.hasStyleOverride
                    x: number.implicitWidth - width / 2 + 4
                    y: number.y - height / 2 - 3
                }
            }
            SubtitleTimeFieldView {
                objectName: "startField"
                accessibleName: "开始时间"
                anchors.verticalCenter: parent.verticalCenter
                seconds: row.start
                maximum: row.workbench?.audioPlayer.duration ?? 0
                isSelected: row.isCurrent
                onWritten: value => row.commands?.setStart(row.draftId, value)
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 1
                radius: 0.5
                color: Qt.rgba(1, 1, 1, 0.34)
            }
            SubtitleTimeFieldView {
                objectName: "endField"
                accessibleName: "结束时间"
                anchors.verticalCenter: parent.verticalCenter
                seconds: row.end
                maximum: row.workbench?.audioPlayer.duration ?? 0
                isSelected: row.isCurrent
                onWritten: value => row.commands?.setEnd(row.draftId, value)
            }
            Item {
                width: Math.max(8, header.width - x - playButton.width - menuButton.width - 8 * 2)
                height: 1
            }
            AbstractButton {
                id: playButton
                objectName: "rowPlayButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                hoverEnabled: true
                // A task without media (subtitles imported alone) has nothing to play.
                enabled: row.list?.canPlay ?? false
                opacity: enabled ? 1 : 0.35
                ToolTip.text: "从这一句开始播放"
                ToolTip.visible: hovered && enabled
                ToolTip.delay: 600
                Accessible.name: "从这一句开始播放"
                onClicked: row.list?.playRow(row.draftId)
                background: Item {
                    ShapeShadow {
                        anchors.fill: parent
                        anchors.margins: -margin
                        blur: 9
                        offsetY: 3
                        shapeRadius: 16
                        color: Qt.alpha(row.forest ? Skin.accent : Skin.accentAlt, 0.42)
                        visible: row.isCurrent
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 16
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, row.highlighted ? 0.42 : 0.18)
                        gradient: Gradient {
                            orientation: Gradient.Vertical
                            GradientStop {
                                position: 0
                                color: row.highlighted ? Qt.rgba(1, 1, 1, 0.34)
                                                       : Qt.alpha(row.forest ? Skin.forestPink : Qt.rgba(0.55, 0.60, 0.69, 1), 0.78)
                            }
                            GradientStop {
                                position: 1
                                color: row.highlighted ? Qt.rgba(1, 1, 1, 0.12)
                                                       : Qt.alpha(row.forest ? Skin.forestPinkDeep : Qt.rgba(0.34, 0.39, 0.48, 1), 0.68)
                            }
                        }
                    }
                }
                contentItem: Item {
                    Symbol {
                        objectName: "rowPlaySymbol"
                        anchors.centerIn: parent
                        name: row.playing ? "pause.fill" : "play.fill"
                        size: 10
                        color: row.forest ? "white" : Qt.rgba(0.10, 0.14, 0.20, 1)
                    }
                }
            }
            RowMenuButton {
                id: menuButton
                anchors.verticalCenter: parent.verticalCenter
                readonly property var state: menuButton.menuOpened ? row.commands?.rowMenu(row.draftId, row.index) ?? ({}) : ({})
                splitEnabled: menuButton.state.splitEnabled ?? true
                mergeEnabled: menuButton.state.mergeEnabled ?? true
                tracks: menuButton.state.tracks ?? []
                onSplitNearMiddle: row.commands?.splitNearMiddle(row.draftId)
                onMergeWithPrevious: row.commands?.mergePrevious(row.draftId)
                onMoveToTrack: track => row.commands?.moveToTrack(row.draftId, track)
                onMoveToNewTrack: row.commands?.moveToNewTrackFor(row.draftId)
                onDeleteLines: row.commands?.deleteTargets(row.draftId)
            }
        }

        Item {
            width: parent.width
            height: Math.max(editor.implicitHeight, row.list?.editorMinimumHeight ?? 24)
            SubtitleRowEditorView {
                id: editor
                x: 32
                width: Math.max(parent.width - 32, 180)
                workbench: row.workbench
                draftId: row.draftId
                index: row.index
                isSelected: row.isCurrent
            }
        }
    }

    // Seen with the children's own gestures, so a click into the text also
    // selects the row.
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onTapped: row.list?.tapRowNow(row.draftId)
    }
}
