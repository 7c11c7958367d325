import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// The idle task's screen: the header, the import card (drop target, file
// slots, glossary row) and the start button.
Item {
    id: view

    // Given by the stage host.
    property DropZone zone: null
    readonly property var surface: zone?.dropLook ?? ({})
    readonly property var header: zone?.headerLook ?? ({})

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 34
        width: Math.min(parent.width, 1080)
        spacing: 28

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 1060)
            spacing: 11
            Item {
                width: 40
                height: 40
                Image {
                    anchors.centerIn: parent
                    width: 42
                    height: 42
                    scale: 0.9
                    source: view.zone?.appIcon ?? ""
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
            }
            Column {
                spacing: 3
                Text {
                    text: "导入与识别"
                    font.family: Skin.family("STSongti-SC-Regular")
                    font.pixelSize: 34
                    font.weight: Font.DemiBold
                    font.letterSpacing: 3.2
                    color: view.header.titleInk ?? "black"
                }
                Text {
                    text: "IMPORT AND RECOGNIZE"
                    font.family: Skin.family("AvenirNext-DemiBold")
                    font.pixelSize: 12
                    color: view.header.subtitleInk ?? "black"
                }
            }
            Item { width: Math.max(0, parent.width - 11 * 2 - 40 - 220 - capsules.width); height: 1 }
            Row {
                id: capsules
                anchors.verticalCenter: parent.verticalCenter
                spacing: 34
                CapabilityCapsule { icon: "waveform"; title: "语音识别"; look: view.header }
                CapabilityCapsule { icon: "text.alignleft"; title: "文稿对齐"; look: view.header }
                CapabilityCapsule { icon: "character.bubble"; title: "双语翻译"; look: view.header }
            }
        }

        Item {
            id: importCard
            z: 20
            anchors.horizontalCenter: parent.horizontalCenter
            width: 1060
            height: cardColumn.height + 52

            Rectangle {
                anchors.fill: parent
                radius: 28
                color: Skin.dark ? Qt.rgba(0.09, 0.222, 0.176, 0.9) : Qt.rgba(1, 1, 1, 0.5)
                border.width: 1
                border.color: Skin.hairline
            }

            Column {
                id: cardColumn
                x: 26
                y: 26
                width: parent.width - 52
                spacing: 26

                Button {
                    id: dropTarget
                    objectName: "vorl.main.dropTarget"
                    // Named by its prompt, which also says when a drag is over it.
                    Accessible.name: view.zone?.prompt ?? ""
                    width: parent.width
                    height: 286
                    padding: 0
                    hoverEnabled: true
                    onHoveredChanged: if (view.zone) view.zone.hoveredDrop = hovered
                    onClicked: view.zone?.chooseFiles()
                    background: Rectangle {
                        radius: 24
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: view.surface.fill?.[0] ?? "transparent" }
                            GradientStop { position: 1; color: view.surface.fill?.[view.surface.fill.length - 1] ?? "transparent" }
                        }
                        border.width: view.zone?.borderWidth ?? 1.4
                        border.color: view.surface.border ?? "transparent"
                    }
                    contentItem: Column {
                        spacing: 14
                        topPadding: (286 - 74 - 14 - 28 - 14 - 18) / 2
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 74
                            height: 74
                            radius: 37
                            color: view.surface.iconDisc ?? "transparent"
                            Symbol {
                                anchors.centerIn: parent
                                size: 34
                                name: view.zone?.dropSymbol ?? ""
                                color: view.surface.symbolInk ?? "black"
                            }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: view.zone?.prompt ?? ""
                            font.pixelSize: 20
                            font.bold: true
                            font.letterSpacing: 0.65
                            color: view.surface.promptInk ?? "black"
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "支持音频、视频、docx、doc、wps、txt、md，也可直接导入 SRT / VTT 字幕"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            font.letterSpacing: 0.25
                            color: view.surface.formatsInk ?? "black"
                        }
                    }
                    DropArea {
                        anchors.fill: parent
                        keys: ["text/uri-list"]
                        onEntered: if (view.zone) view.zone.isTargeted = true
                        onExited: if (view.zone) view.zone.isTargeted = false
                        onDropped: (drop) => {
                            if (view.zone) view.zone.isTargeted = false
                            view.zone?.handleDrop(drop.urls)
                            drop.accept()
                        }
                    }
                }

                Row {
                    width: parent.width
                    spacing: 20
                    FileSlotButton { zone: view.zone; slotIndex: 0; width: (parent.width - 40) / 3 }
                    FileSlotButton { zone: view.zone; slotIndex: 1; width: (parent.width - 40) / 3 }
                    FileSlotButton { zone: view.zone; slotIndex: 2; width: (parent.width - 40) / 3 }
                }

                Row {
                    spacing: 10
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 15
                        name: "text.book.closed"
                        color: view.header.accent ?? "black"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.zone?.glossarySummary ?? ""
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: view.header.bodyInk ?? "black"
                    }
                    ConfirmChineseButtonStyle {
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: "vorl.main.glossaryButton"
                        text: "管理词库…"
                        onClicked: view.zone?.presentGlossaryEditor()
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "确认中文后，会自动收录本次字幕中的专名"
                        font.pixelSize: 11
                        color: view.header.hintInk ?? "black"
                    }
                }
            }
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 1060)
            height: 58 + 8
            // What the start waits for while the models are being readied.
            Row {
                anchors.right: startButton.left
                anchors.rightMargin: 16
                anchors.verticalCenter: startButton.verticalCenter
                spacing: 10
                visible: (view.zone?.modelStatus ?? "") !== ""
                Text {
                    objectName: "vorl.main.modelStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 600)
                    text: view.zone?.modelStatus ?? ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: view.header.bodyInk ?? "black"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ConfirmChineseButtonStyle {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "vorl.main.retryModels"
                    visible: view.zone?.canRetryModels ?? false
                    text: "重试"
                    onClicked: view.zone?.retryModels()
                }
            }
            ActionButton {
                id: startButton
                objectName: "vorl.main.start"
                anchors.right: parent.right
                y: 8
                width: 224
                height: 58
                kind: "primary"
                fontSize: 18
                text: view.zone?.startTitle ?? ""
                enabled: view.zone?.canStart ?? false
                onClicked: view.zone?.start()
            }
        }
    }

    GlossaryEditorSheetView {
        anchors.fill: parent
        sheet: view.zone?.glossaryEditor ?? null
    }
}
