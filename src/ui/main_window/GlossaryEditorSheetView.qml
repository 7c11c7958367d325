pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// The recognition glossary's sheet over the window while `sheet` is set:
// the editor with its add button, the refusal, the term list (newest first,
// rows made as they scroll in), the sync warning and "完成".
Item {
    id: host

    property GlossaryEditorSheet sheet: null
    readonly property real softOpacity: Skin.dark ? 0.86 : 0.84
    readonly property color softInk: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.bodyInk.a * softOpacity)

    // The field box behind the editor and the list.
    component FieldBox: Rectangle {
        radius: 12
        color: Skin.dark ? Qt.rgba(Skin.forestDeep2.r, Skin.forestDeep2.g, Skin.forestDeep2.b, 0.9)
                         : Qt.rgba(1, 1, 1, 0.56)
        border.width: 1.2
        border.color: Skin.dark ? Qt.rgba(Skin.forestMint.r, Skin.forestMint.g, Skin.forestMint.b, 0.22)
                                : Qt.rgba(Skin.accentAlt.r, Skin.accentAlt.g, Skin.accentAlt.b, Skin.accentAlt.a * 0.52 * 0.34)
    }

    Popup {
        id: popup
        objectName: "vorl.glossary.sheet"
        parent: host
        anchors.centerIn: parent
        width: 580
        height: Math.max(520, content.implicitHeight + 52)
        modal: true
        focus: true
        leftPadding: 30
        rightPadding: 30
        topPadding: 26
        bottomPadding: 26
        visible: host.sheet !== null
        closePolicy: Popup.CloseOnEscape
        onOpened: {
            editor.forceActiveFocus()
            host.sheet?.appear()
        }
        onClosed: if (host.sheet?.presented ?? false) host.sheet.dismiss()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Skin.dark ? 0.42 : 0.22) }
        background: GlossaryDialogSurface { skin: Skin.skin }

        Column {
            id: content
            width: parent.width
            spacing: 16

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 7
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "识别词库"
                    font.pixelSize: 20
                    font.bold: true
                    color: Skin.titleInk
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, 470)
                    text: "收录人名、作品、品牌和专业术语，识别时优先使用这些写法。词库随账号同步，在其他电脑登录也能使用。"
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.bodyInk.a * 0.96)
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 520
                spacing: 10
                Item {
                    width: parent.width - add.width - parent.spacing
                    height: 76
                    FieldBox { anchors.fill: parent }
                    ScrollView {
                        anchors.fill: parent
                        TextArea {
                            id: editor
                            objectName: "vorl.glossary.editor"
                            // The placeholder is drawn beside the field, so a screen reader hears it here.
                            Accessible.name: "每行一个词，例如：黄浦江"
                            text: host.sheet?.draft ?? ""
                            onTextChanged: if (host.sheet && text !== host.sheet.draft) host.sheet.draft = text
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Skin.titleInk
                            leftPadding: 8
                            rightPadding: 8
                            topPadding: 12
                            bottomPadding: 8
                            background: null
                        }
                    }
                    Text {
                        objectName: "vorl.glossary.placeholder"
                        x: 14
                        y: 14
                        visible: editor.length === 0 && editor.preeditText.length === 0
                        text: "每行一个词，例如：黄浦江"
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: host.softInk
                    }
                }
                GlossaryOutlineButtonStyle {
                    id: add
                    objectName: "vorl.glossary.add"
                    prominent: true
                    symbol: "plus"
                    text: "添加"
                    enabled: host.sheet?.canAdd ?? false
                    onClicked: host.sheet.addDraftTerms()
                }
            }

            Text {
                objectName: "vorl.glossary.validation"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text.length > 0
                text: host.sheet?.validationMessage ?? ""
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Skin.warmInk
            }

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 520
                height: 220
                FieldBox { anchors.fill: parent }
                Column {
                    anchors.fill: parent
                    Item {
                        width: parent.width
                        height: 20 + Math.max(countLine.implicitHeight, clear.implicitHeight)
                        Text {
                            id: countLine
                            objectName: "vorl.glossary.count"
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            text: host.sheet?.countTitle ?? ""
                            font.pixelSize: 13  // 12.5, whole pixels
                            font.weight: Font.DemiBold
                            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.bodyInk.a * 0.96)
                        }
                        AbstractButton {
                            id: clear
                            objectName: "vorl.glossary.clearLearned"
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            visible: (host.sheet?.learnedCount ?? 0) > 0
                            implicitWidth: contentItem.implicitWidth
                            implicitHeight: contentItem.implicitHeight
                            onClicked: host.sheet.clearLearned()
                            contentItem: Text {
                                text: host.sheet?.clearTitle ?? ""
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Skin.accent
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.bodyInk.a * (Skin.dark ? 0.18 : 0.12))
                    }
                    Item {
                        width: parent.width
                        height: parent.height - y
                        Text {
                            objectName: "vorl.glossary.empty"
                            anchors.centerIn: parent
                            visible: (host.sheet?.entryCount ?? 0) === 0
                            text: "还没有收录词语"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: host.softInk
                        }
                        ListView {
                            objectName: "vorl.glossary.terms"
                            anchors.fill: parent
                            visible: (host.sheet?.entryCount ?? 0) > 0
                            clip: true
                            model: host.sheet?.terms ?? null
                            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                            delegate: Item {
                                id: row
                                required property string term
                                required property bool learned
                                width: ListView.view ? ListView.view.width : 0
                                height: Math.max(termText.implicitHeight, remove.height) + 14
                                Row {
                                    x: 14
                                    width: parent.width - 28
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 10
                                    Text {
                                        id: termText
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: Math.min(implicitWidth, parent.width - remove.width - (tag.visible ? tag.width + 10 : 0) - 10)
                                        text: row.term
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.pixelSize: 14
                                        font.weight: Font.Medium
                                        color: Skin.titleInk
                                    }
                                    Rectangle {
                                        id: tag
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: row.learned
                                        width: tagText.implicitWidth + 14
                                        height: tagText.implicitHeight + 4
                                        radius: height / 2
                                        color: Qt.rgba(host.softInk.r, host.softInk.g, host.softInk.b, host.softInk.a * 0.14)
                                        Text {
                                            id: tagText
                                            anchors.centerIn: parent
                                            text: "自动收录"
                                            font.pixelSize: 11
                                            font.weight: Font.DemiBold
                                            color: host.softInk
                                        }
                                    }
                                    Item {
                                        width: Math.max(0, parent.width - termText.width - (tag.visible ? tag.width + 10 : 0) - remove.width - 10)
                                        height: 1
                                    }
                                    AbstractButton {
                                        id: remove
                                        objectName: "vorl.glossary.remove"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 20
                                        height: 20
                                        hoverEnabled: true
                                        ToolTip.text: "从词库删除"
                                        ToolTip.visible: hovered
                                        ToolTip.delay: 600
                                        Accessible.name: "删除 " + row.term
                                        onClicked: host.sheet.removeTerm(row.term)
                                        contentItem: Symbol {
                                            name: "minus.circle"
                                            size: 15
                                            color: host.softInk
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Row {
                objectName: "vorl.glossary.syncWarning"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: (host.sheet?.syncWarning ?? "").length > 0
                spacing: 6
                Symbol {
                    name: "exclamationmark.icloud"
                    size: 13
                    color: host.softInk
                }
                Text {
                    width: Math.min(implicitWidth, 520 - 19)
                    text: host.sheet?.syncWarning ?? ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12  // 11.5, whole pixels
                    font.weight: Font.Medium
                    color: host.softInk
                }
            }

            GlossaryOutlineButtonStyle {
                objectName: "vorl.glossary.done"
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: "checkmark"
                text: "完成"
                onClicked: host.sheet.dismiss()
            }
        }
    }
}
