import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Update

// The modal update sheet over the workspace window, open while the controller's
// showSheet holds: header, body and buttons of the controller's stage. A
// mandatory update cannot be dismissed; otherwise Escape or a press outside
// closes it and writes showSheet back.
Popup {
    id: sheet

    required property QtObject updates

    UpdateSheetModel {
        id: sheetModel
        controller: sheet.updates
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: sheetModel.sheetWidth
    padding: sheetModel.sheetPadding
    modal: true
    focus: true
    visible: sheetModel.showSheet
    closePolicy: sheetModel.dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose
    onClosed: sheetModel.sheetClosed()
    // The dark appearance under forest, the light one otherwise.
    palette.windowText: Skin.bodyInk
    palette.dark: Skin.dark ? "#f2f2f2" : "#353637"
    palette.mid: Skin.dark ? "#8a8a8a" : "#bdbdbd"

    background: SkinMatteBackground {}

    Column {
        objectName: "updateSheetStack"
        width: sheet.availableWidth
        spacing: 18
        // Announced by the stage's title and text, as the drawn header says them.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: sheetModel.title
        Accessible.description: sheetModel.bodyKind === "text" ? sheetModel.bodyText : sheetModel.offerLine

        // Header.
        Column {
            objectName: "updateSheetHeader"
            visible: sheetModel.headerKind !== "none"
            width: parent.width
            spacing: 6

            Text {
                objectName: "updateSheetTitle"
                text: sheetModel.title
                textFormat: Text.PlainText
                font.pixelSize: sheetModel.headerKind === "offer" ? 19 : 17
                font.weight: Font.DemiBold
                color: Skin.titleInk
            }
            Text {
                objectName: "updateSheetOfferLine"
                visible: sheetModel.headerKind === "offer"
                text: sheetModel.offerLine
                textFormat: Text.PlainText
                font.pointSize: 12.5 * 0.75  // 12.5 pixels
                color: Skin.bodyInk
                opacity: 0.96
            }
        }

        // Body.
        Item {
            visible: sheetModel.bodyKind === "busy"
            width: parent.width
            height: busy.implicitHeight

            BusyIndicator {
                id: busy
                objectName: "updateSheetBusy"
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
            }
        }

        ReleaseNotesBoxSurface {
            objectName: "updateSheetReleaseNotesBox"
            visible: sheetModel.bodyKind === "offer" && sheetModel.releaseNotes !== ""
            width: parent.width
            height: Math.min(180, notes.implicitHeight) + 28

            ScrollView {
                anchors.fill: parent
                anchors.margins: 14
                clip: true
                contentWidth: availableWidth
                ScrollBar.vertical: SlimScroller {
                    policy: ScrollBar.AlwaysOn
                }

                Text {
                    id: notes
                    objectName: "updateSheetReleaseNotes"
                    width: parent.width
                    text: sheetModel.releaseNotes
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeight: font.pixelSize + 4
                    lineHeightMode: Text.FixedHeight
                    font.pointSize: 12.5 * 0.75  // 12.5 pixels
                    color: Skin.bodyInk
                    opacity: 0.96
                }
            }
        }

        Text {
            objectName: "updateSheetMandatoryLine"
            visible: sheetModel.bodyKind === "offer" && sheetModel.showMandatoryLine
            text: "当前版本已停止服务，更新后即可继续使用。"
            font.pixelSize: 12
            color: Skin.warmInk
        }

        Column {
            objectName: "updateSheetProgress"
            visible: sheetModel.bodyKind === "progress"
            width: parent.width
            spacing: 8

            ProgressBar {
                id: bar
                objectName: "updateSheetProgressBar"
                width: parent.width
                from: 0
                to: 1
                value: sheetModel.progress
                background: Rectangle {
                    implicitHeight: 6
                    radius: 3
                    color: Skin.hairline
                }
                contentItem: Item {
                    implicitHeight: 6
                    Rectangle {
                        width: bar.visualPosition * parent.width
                        height: parent.height
                        radius: 3
                        color: Skin.accent
                    }
                }
            }
            Text {
                objectName: "updateSheetProgressText"
                text: sheetModel.progressText
                font.pixelSize: 12
                color: Skin.bodyInk
                opacity: 0.96
            }
        }

        Text {
            objectName: "updateSheetBodyText"
            visible: sheetModel.bodyKind === "text"
            width: parent.width
            text: sheetModel.bodyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: 12.5 * 0.75  // 12.5 pixels
            color: Skin.bodyInk
            opacity: 0.96
        }

        // Buttons at the trailing edge, centred on one line.
        Item {
            visible: sheetModel.leadingAction !== "" || sheetModel.primaryAction !== ""
            width: parent.width
            height: row.height

            Row {
                id: row
                objectName: "updateSheetButtons"
                anchors.right: parent.right
                spacing: 10

                Button {
                    objectName: "updateSheetButton_" + sheetModel.leadingAction
                    visible: sheetModel.leadingAction !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheetModel.leadingText
                    flat: true
                    background: null
                    contentItem: Text {
                        text: sheetModel.leadingText
                        textFormat: Text.PlainText
                        color: Skin.bodyInk
                        opacity: 0.96
                    }
                    onClicked: sheetModel.trigger(sheetModel.leadingAction)
                }
                GreenActionButtonStyle {
                    objectName: "updateSheetButton_" + sheetModel.primaryAction
                    visible: sheetModel.primaryAction !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheetModel.primaryText
                    prominent: true
                    onClicked: sheetModel.trigger(sheetModel.primaryAction)
                }
                Button {
                    objectName: "updateSheetButton_" + sheetModel.trailingAction
                    visible: sheetModel.trailingAction !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheetModel.trailingText
                    flat: true
                    background: null
                    contentItem: Text {
                        text: sheetModel.trailingText
                        textFormat: Text.PlainText
                        color: Skin.bodyInk
                        opacity: 0.96
                    }
                    onClicked: sheetModel.trigger(sheetModel.trailingAction)
                }
            }
        }
    }
}
