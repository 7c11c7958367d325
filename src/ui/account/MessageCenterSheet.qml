import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The message centre over the window while the announcement controller
// shows it: header, the two tabs with their badges, the selected list.
Item {
    id: host

    property MessageCenterView centre: null
    readonly property real softOpacity: Skin.dark ? 0.86 : 0.84

    Popup {
        id: sheet
        objectName: "vorl.messages.sheet"
        parent: host
        anchors.centerIn: parent
        width: 560
        height: 520
        modal: true
        focus: true
        padding: 24
        visible: host.centre?.shown ?? false
        closePolicy: Popup.CloseOnEscape
        onClosed: if (host.centre?.shown ?? false) host.centre.close()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Skin.dark ? 0.42 : 0.22) }
        background: TitlebarGlassCardSurface {}

        Column {
            width: parent.width
            height: parent.height
            spacing: 18

            Item {
                width: parent.width
                height: 44
                Column {
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Text { text: "消息中心"; font.pixelSize: 20; font.bold: true; color: Skin.titleInk }
                    Text {
                        text: "账户通知、公告与活动"
                        font.pixelSize: 12
                        color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    IconButton {
                        objectName: "vorl.messages.refresh"
                        symbol: "arrow.clockwise"
                        help: "刷新消息"
                        onClicked: host.centre.refreshSelected()
                    }
                    IconButton {
                        objectName: "vorl.messages.close"
                        symbol: "xmark"
                        help: "关闭消息中心"
                        onClicked: host.centre.close()
                    }
                }
            }

            Row {
                spacing: 8
                SectionTab { centre: host.centre; section: "账户通知"; badge: host.centre?.accountBadge ?? "" }
                SectionTab { centre: host.centre; section: "公告活动"; badge: host.centre?.announcementsBadge ?? "" }
            }

            // Announcements.
            Item {
                visible: host.centre?.selectedSection === "公告活动"
                width: parent.width
                height: parent.height - 44 - 36 - 36
                EmptyState {
                    anchors.fill: parent
                    visible: (host.centre?.announcements.length ?? 0) === 0
                    text: "暂无公告活动"
                }
                ListView {
                    objectName: "vorl.messages.announcements"
                    anchors.fill: parent
                    clip: true
                    spacing: 10
                    model: host.centre?.announcements ?? []
                    ScrollBar.vertical: ScrollBar {}
                    delegate: AnnouncementCard {}
                }
            }

            // Account notifications.
            Column {
                visible: host.centre?.selectedSection === "账户通知"
                width: parent.width
                height: parent.height - 44 - 36 - 36
                spacing: 18
                Row {
                    objectName: "vorl.messages.error"
                    visible: (host.centre?.errorMessage ?? "").length > 0
                    width: parent.width
                    spacing: 8
                    Symbol { name: "exclamationmark.circle.fill"; size: 11; color: Skin.warmInk; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 11 - 16 - retry.width
                        text: host.centre?.errorMessage ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: Skin.warmInk
                    }
                    Button {
                        id: retry
                        objectName: "vorl.messages.retry"
                        flat: true
                        text: "重试"
                        onClicked: host.centre.retry()
                    }
                }
                Item {
                    visible: host.centre?.accountState === "list"
                    width: parent.width
                    height: 20
                    Text {
                        objectName: "vorl.messages.unreadLine"
                        anchors.verticalCenter: parent.verticalCenter
                        text: host.centre?.unreadLine ?? ""
                        font.pixelSize: 11
                        color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, host.softOpacity)
                    }
                    AbstractButton {
                        objectName: "vorl.messages.markPage"
                        Accessible.name: "标记本页已读"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        implicitHeight: 20
                        onClicked: host.centre.markPageRead()
                        contentItem: Text { text: "标记本页已读"; font.pixelSize: 11; color: Skin.accent; verticalAlignment: Text.AlignVCenter }
                    }
                }
                ListView {
                    objectName: "vorl.messages.notifications"
                    visible: host.centre?.accountState === "list"
                    width: parent.width
                    height: parent.height - 20 - 18 - ((host.centre?.errorMessage ?? "").length > 0 ? 40 + 18 : 0)
                    clip: true
                    spacing: 10
                    // Rows are made as they scroll into view.
                    model: host.centre?.notifications ?? []
                    cacheBuffer: 200
                    ScrollBar.vertical: ScrollBar {}
                    delegate: NotificationCard {}
                    footer: Item {
                        width: ListView.view ? ListView.view.width : 0
                        height: (ListView.view?.model.length ?? 0) > 0 ? 44 : 0
                    }
                }
                AbstractButton {
                    objectName: "vorl.messages.loadMore"
                    Accessible.name: host.centre?.loadMoreTitle ?? ""
                    visible: host.centre?.accountState === "list" && (host.centre?.hasMore ?? false)
                    anchors.horizontalCenter: parent.horizontalCenter
                    enabled: !(host.centre?.isLoading ?? false)
                    padding: 10
                    onClicked: host.centre.loadMore()
                    contentItem: Text { text: host.centre?.loadMoreTitle ?? ""; font.pixelSize: 12; color: Skin.accent }
                }
                Item {
                    visible: host.centre?.accountState === "loading"
                    width: parent.width
                    height: 160
                    Column {
                        anchors.centerIn: parent
                        spacing: 8
                        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                        Text { objectName: "vorl.messages.loading"; text: "正在读取通知…"; font.pixelSize: 12; color: Skin.bodyInk }
                    }
                }
                EmptyState {
                    objectName: "vorl.messages.empty"
                    visible: host.centre?.accountState === "empty"
                    width: parent.width
                    height: 200
                    text: host.centre?.emptyText ?? ""
                }
            }
        }
    }

    component IconButton: AbstractButton {
        id: iconButton
        property string symbol
        property string help
        width: 28
        height: 28
        hoverEnabled: true
        ToolTip.text: help
        ToolTip.visible: hovered
        ToolTip.delay: 600
        Accessible.name: help
        contentItem: Symbol {
            name: iconButton.symbol
            size: 16
            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
        }
    }

    component SectionTab: AbstractButton {
        id: tab
        property MessageCenterView centre: null
        property string section
        property string badge
        readonly property bool selected: centre?.selectedSection === section
        objectName: "vorl.messages.tab." + section
        Accessible.role: Accessible.PageTab
        Accessible.name: badge.length > 0 ? section + " " + badge : section
        Accessible.checkable: true
        Accessible.checked: selected
        leftPadding: 13
        rightPadding: 13
        topPadding: 9
        bottomPadding: 9
        onClicked: centre.selectSection(section)
        background: Rectangle {
            radius: height / 2
            color: tab.selected ? Qt.rgba(Skin.accent.r, Skin.accent.g, Skin.accent.b, 0.09) : "transparent"
        }
        contentItem: Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.section
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: tab.selected ? Skin.accent : Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
            }
            Badge {
                visible: tab.badge.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: tab.badge
                ink: tab.selected ? Skin.accent : Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
            }
        }
    }

    component Badge: Rectangle {
        id: badge
        property string text
        property color ink
        objectName: "vorl.messages.badge"
        width: badgeText.implicitWidth + 10
        height: badgeText.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(Skin.accent.r, Skin.accent.g, Skin.accent.b, 0.15)
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: badge.text
            font.pixelSize: 10
            font.bold: true
            color: badge.ink
        }
    }

    component EmptyState: Item {
        id: empty
        property string text
        Column {
            anchors.centerIn: parent
            spacing: 10
            Symbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "tray"
                size: 28
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.86 : 0.84)
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: empty.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
            }
        }
    }

    component CardFrame: Rectangle {
        radius: 12
        color: Qt.rgba(Skin.glassFill(Skin.skin, 0.78, 0.96).r, Skin.glassFill(Skin.skin, 0.78, 0.96).g,
                       Skin.glassFill(Skin.skin, 0.78, 0.96).b, Skin.glassFill(Skin.skin, 0.78, 0.96).a * 0.88)
        border.width: 1
        border.color: Qt.rgba(Skin.hairline.r, Skin.hairline.g, Skin.hairline.b, Skin.hairline.a * 0.58)
    }

    component AnnouncementCard: CardFrame {
        id: card
        required property var modelData
        Accessible.role: Accessible.ListItem
        Accessible.name: card.modelData.title
        Accessible.description: card.modelData.content
        width: ListView.view ? ListView.view.width - 4 : 0
        height: cardColumn.implicitHeight + 30
        Column {
            id: cardColumn
            x: 15
            y: 15
            width: card.width - 30
            spacing: 9
            Item {
                width: parent.width
                height: titleText.implicitHeight
                Text {
                    id: titleText
                    width: parent.width - dateText.implicitWidth - 8
                    text: card.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.bold: true
                    color: Skin.titleInk
                }
                Text {
                    id: dateText
                    anchors.right: parent.right
                    anchors.baseline: titleText.baseline
                    text: card.modelData.date
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.86 : 0.84)
                }
            }
            Text {
                width: parent.width
                text: card.modelData.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.2
                font.pixelSize: 12
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
            }
            AbstractButton {
                objectName: "vorl.messages.announcementAction"
                Accessible.name: card.modelData.actionLabel
                visible: card.modelData.hasAction
                implicitHeight: 20
                onClicked: card.modelData.centre.openAnnouncement(card.modelData.id)
                contentItem: Text {
                    text: card.modelData.actionLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: Skin.accent
                }
            }
        }
    }

    component NotificationCard: CardFrame {
        id: row
        required property var modelData
        width: ListView.view ? ListView.view.width - 4 : 0
        height: rowColumn.implicitHeight + 30
        Column {
            id: rowColumn
            x: 15
            y: 15
            width: row.width - 30
            spacing: 10
            Item {
                objectName: "vorl.messages.row"
                width: parent.width
                height: rowTitle.implicitHeight
                MouseArea {
                    anchors.fill: parent
                    onClicked: row.modelData.centre.toggleRow(row.modelData.id)
                }
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.title
                Accessible.description: row.modelData.unread ? "未读" : ""
                Accessible.onPressAction: row.modelData.centre.toggleRow(row.modelData.id)
                Item {
                    anchors.fill: parent
                    Rectangle {
                        id: dot
                        visible: row.modelData.unread
                        width: visible ? 6 : 0
                        height: 6
                        radius: 3
                        anchors.verticalCenter: parent.verticalCenter
                        color: Skin.accent
                    }
                    Text {
                        id: rowTitle
                        x: dot.width + (dot.visible ? 8 : 0)
                        width: parent.width - x - rowDate.implicitWidth - 26
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        font.bold: true
                        color: Skin.titleInk
                    }
                    Text {
                        id: rowDate
                        anchors.right: chevron.left
                        anchors.rightMargin: 8
                        anchors.baseline: rowTitle.baseline
                        text: row.modelData.date
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.86 : 0.84)
                    }
                    Symbol {
                        id: chevron
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.modelData.expanded ? "chevron.up" : "chevron.down"
                        size: 10
                        color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.dark ? 0.86 : 0.84)
                    }
                }
            }
            Text {
                width: parent.width
                text: row.modelData.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: row.modelData.expanded ? 1000 : 2
                elide: Text.ElideRight
                lineHeight: 1.2
                font.pixelSize: row.modelData.expanded ? 12 : 12
                color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96)
            }
        }
    }
}
