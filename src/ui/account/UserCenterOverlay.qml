import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The account centre over the dimmed window: the dim layer closes it on a
// click, the card keeps its clicks; Escape is the close button's shortcut.
Item {
    id: overlay

    property AccountCentre centre: null
    readonly property bool presented: centre?.presented ?? false

    // Opening and closing fade, the card growing from 0.96 (ease-out, 0.18 s).
    EaseOutValue {
        id: shown
        target: overlay.presented ? 1 : 0
        duration: 180
    }
    visible: shown.value > 0
    opacity: shown.value

    Rectangle {
        objectName: "vorl.account.dim"
        anchors.fill: parent
        color: "black"
        opacity: overlay.centre?.dimOpacity ?? 0.22
        MouseArea {
            anchors.fill: parent
            enabled: overlay.presented
            onClicked: overlay.centre?.close()
        }
    }

    Item {
        id: card
        objectName: "vorl.account.card"
        width: 720
        height: 800
        anchors.centerIn: parent
        scale: 0.96 + 0.04 * shown.value

        // Clicks inside the card stay there.
        MouseArea { anchors.fill: plate }

        Rectangle {
            id: plate
            anchors.fill: parent
            anchors.margins: 18
            radius: 40
            color: "transparent"
            clip: true

            AccountCenterGradientSurface { anchors.fill: parent; radius: 40 }

            Column {
                anchors.fill: parent
                spacing: 0

                Item {
                    width: parent.width
                    height: 70
                    Text {
                        x: 24
                        anchors.verticalCenter: parent.verticalCenter
                        text: "个人中心"
                        font: Skin.font(22, 700)
                        color: Skin.titleInk
                    }
                    AbstractButton {
                        objectName: "vorl.account.close"
                        anchors.right: parent.right
                        anchors.rightMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 30
                        Accessible.name: "关闭个人中心"
                        ToolTip.text: "关闭个人中心"
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        hoverEnabled: true
                        onClicked: overlay.centre?.close()
                        contentItem: CloseGlyphLabel {
                            glyphSize: 12
                            side: 30
                            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
                        }
                        Shortcut {
                            sequence: "Esc"
                            enabled: overlay.presented
                            onActivated: overlay.centre?.close()
                        }
                    }
                }

                Rectangle { width: parent.width; height: 1; color: overlay.centre?.dividerInk ?? "transparent" }

                Item {
                    width: parent.width
                    height: 44 + 28
                    Rectangle {
                        objectName: "vorl.account.tabBar"
                        x: 24
                        y: 14
                        width: parent.width - 48
                        height: 44
                        radius: 22
                        color: overlay.centre?.tabBarFill ?? "transparent"
                        border.width: 1
                        border.color: overlay.centre?.tabBarBorder ?? "transparent"
                        Rectangle {
                            objectName: "vorl.account.tab"
                            x: 4
                            y: 4
                            width: parent.width - 8
                            height: 36
                            radius: 18
                            color: overlay.centre?.selectedTabFill ?? "white"
                            Accessible.role: Accessible.PageTab
                            Accessible.name: overlay.centre?.page ?? ""
                            Accessible.selected: true
                            Text {
                                anchors.centerIn: parent
                                text: overlay.centre?.page ?? ""
                                font.pixelSize: 14
                                font.bold: true
                                color: overlay.centre?.selectedTabInk ?? "black"
                            }
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: parent.height - 70 - 1 - 72 - 1 - 56
                    Row {
                        x: 20
                        y: 20
                        spacing: 12
                        Rectangle {
                            width: 50
                            height: 50
                            radius: 25
                            color: Qt.rgba(Skin.accent.r, Skin.accent.g, Skin.accent.b, 0.13)
                            Symbol {
                                anchors.centerIn: parent
                                name: "person.fill"
                                size: 24
                                color: Skin.positiveInk
                            }
                        }
                        Text {
                            objectName: "vorl.account.name"
                            anchors.verticalCenter: parent.verticalCenter
                            width: plate.width - 40 - 62
                            text: overlay.centre?.displayName ?? ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 15
                            font.bold: true
                            color: overlay.centre?.nameInk ?? "black"
                        }
                    }
                }

                Rectangle { width: parent.width; height: 1; color: overlay.centre?.dividerInk ?? "transparent" }

                Item {
                    width: parent.width
                    height: 56
                    ActionButton {
                        objectName: "vorl.account.logout"
                        anchors.right: parent.right
                        anchors.rightMargin: 22
                        anchors.verticalCenter: parent.verticalCenter
                        width: 132
                        height: 36
                        kind: "secondary"
                        fontSize: 14
                        symbol: "rectangle.portrait.and.arrow.right"
                        text: "退出登录"
                        onClicked: overlay.centre?.logout()
                    }
                }
            }
        }

        Rectangle {
            anchors.fill: plate
            radius: 40
            color: "transparent"
            border.width: 2
            border.color: overlay.centre?.cardBorder ?? "white"
        }
    }
}
