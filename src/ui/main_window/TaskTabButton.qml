import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// One open task in the strip: its number (and title when wide enough), and
// a close button that shows and acts only while hovered or selected.
Item {
    id: tab

    property var tabData: ({})
    property int tabWidth: 0
    property bool showsTitle: false
    signal selectRequested()
    signal closeRequested()

    readonly property bool selected: tabData.selected ?? false
    readonly property bool hovering: hover.hovered
    readonly property bool forest: Skin.dark
    readonly property bool closeActive: hovering || selected
    // The selected tab's ink: white on the business skin's slate, dark on
    // the forest skin's pink.
    readonly property color selectedInk: Skin.onAccentInk

    width: tabWidth
    height: 42

    HoverHandler { id: hover }

    Rectangle {
        id: face
        anchors.verticalCenter: parent.verticalCenter
        width: tab.tabWidth
        height: 36
        radius: 11
        border.width: 0.8
        border.color: tab.selected ? Qt.rgba(1, 1, 1, 0.32)
                                   : (tab.forest ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0.34, 0.39, 0.48, 0.22))
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: tab.selected ? (tab.forest ? Qt.rgba(0.945, 0.44, 0.625, 0.94) : Qt.rgba(0.2, 0.24, 0.3, 0.94))
                                    : tab.forest ? (tab.hovering ? Qt.rgba(0.15, 0.318, 0.256, 0.94) : Qt.rgba(0.09, 0.222, 0.176, 0.94))
                                                 : Qt.rgba(1, 1, 1, tab.hovering ? 0.48 : 0.3)
            }
            GradientStop {
                position: 1
                color: tab.selected ? (tab.forest ? Qt.rgba(0.78, 0.27, 0.47, 0.94) : Qt.rgba(0.34, 0.39, 0.48, 0.94))
                                    : tab.forest ? (tab.hovering ? Qt.rgba(0.122, 0.272, 0.218, 0.94) : Qt.rgba(0.064, 0.172, 0.135, 0.94))
                                                 : Qt.rgba(1, 1, 1, tab.hovering ? 0.38 : 0.2)
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: 10
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, tab.selected ? 0.22 : 0.08) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.right: parent.right
            y: 4
            width: 1
            height: parent.height - 8
            radius: 1
            color: tab.selected ? Qt.rgba(1, 1, 1, 0.12) : Qt.alpha(Skin.bodyInk, (tab.forest ? 0.18 : 0.12) * 0.24)
        }
    }

    AbstractButton {
        id: main
        objectName: "vorl.tab.select." + (tab.tabData.number ?? 0)
        anchors.fill: face
        Accessible.name: tab.tabData.accessibleName ?? ""
        ToolTip.text: tab.tabData.title ?? ""
        ToolTip.visible: hovered
        ToolTip.delay: 600
        hoverEnabled: true
        onClicked: tab.selectRequested()
        contentItem: Item {}
        background: Item {}
    }

    Row {
        anchors.centerIn: face
        anchors.horizontalCenterOffset: -10
        spacing: 6
        width: Math.min(implicitWidth, Math.max(0, tab.tabWidth - 40))
        clip: true
        Text {
            text: tab.tabData.numberText ?? ""
            textFormat: Text.PlainText
            font: Skin.font(12.5, 600)
            color: tab.selected ? Qt.alpha(tab.selectedInk, 0.96) : Skin.titleInk
        }
        Text {
            visible: tab.showsTitle
            width: Math.min(implicitWidth, Math.max(0, tab.tabWidth - 110))
            text: tab.tabData.title ?? ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font: Skin.font(11, tab.selected ? 500 : 400)
            color: tab.selected ? Qt.alpha(tab.selectedInk, 0.86) : Qt.alpha(Skin.bodyInk, tab.forest ? 0.86 : 0.84)
        }
    }

    AbstractButton {
        id: closer
        objectName: "vorl.tab.close." + (tab.tabData.number ?? 0)
        anchors.right: face.right
        anchors.verticalCenter: face.verticalCenter
        width: 30
        height: 36
        opacity: tab.closeActive ? 1 : 0
        enabled: tab.closeActive
        Accessible.name: tab.tabData.closeLabel ?? ""
        ToolTip.text: "关闭标签，任务仍保留在任务中心"
        ToolTip.visible: hovered
        ToolTip.delay: 600
        onClicked: tab.closeRequested()
        background: Item {}
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: "xmark"
                size: 10.5
                color: tab.selected ? Qt.alpha(tab.selectedInk, 0.86) : Qt.alpha(Skin.bodyInk, tab.forest ? 0.86 : 0.84)
            }
        }
    }
}
