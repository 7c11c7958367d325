pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQml.Models
import Vorlane.Appearance

// The circular "…" button at the end of a main-track row and its menu. It
// only emits the chosen command; the list connects it to the line commands
// (whose rowMenu() gives the enabled states and the tracks).
Item {
    id: button

    property bool splitEnabled: true
    property bool mergeEnabled: true
    // The overlay tracks offered, ascending.
    property var tracks: []
    readonly property alias menuOpened: menu.opened
    readonly property alias menu: menu
    readonly property alias trackMenu: trackMenu

    signal splitNearMiddle()
    signal mergeWithPrevious()
    signal moveToTrack(int track)
    signal moveToNewTrack()
    signal deleteLines()

    function openMenu() { menu.popup(button, 0, button.height) }

    implicitWidth: 30
    implicitHeight: 32
    // Reached by Tab like the row's other buttons; Space or Return opens it.
    activeFocusOnTab: true
    Keys.onSpacePressed: button.openMenu()
    Keys.onReturnPressed: button.openMenu()
    Keys.onEnterPressed: button.openMenu()

    ToolTip.text: "拆分、合并或删除"

    Accessible.role: Accessible.Button
    Accessible.name: "拆分、合并或删除"
    Accessible.onPressAction: button.openMenu()
    ToolTip.visible: face.containsMouse && !menu.opened
    ToolTip.delay: 600

    // White on the forest skin's dark rows; on the business skin's light
    // rows white would vanish, so the face is drawn in the title ink, its
    // dots as plain against the light row as the white ones on the dark.
    readonly property color ink: Skin.business ? Skin.titleInk : "white"
    readonly property real dotOpacity: Skin.business ? 0.92 : 0.72

    Rectangle {
        anchors.centerIn: parent
        width: 28
        height: 28
        radius: 14
        color: Qt.alpha(button.ink, 0.07)
        border.width: 0.8
        border.color: Qt.alpha(button.ink, 0.09)

        Symbol {
            objectName: "rowMenuSymbol"
            anchors.centerIn: parent
            name: "ellipsis"
            size: 12
            color: Qt.alpha(button.ink, button.dotOpacity)
        }
    }

    MouseArea {
        id: face
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.openMenu()
    }

    Menu {
        id: menu

        MenuItem {
            text: "从中间拆分"
            enabled: button.splitEnabled
            onTriggered: button.splitNearMiddle()
        }
        MenuItem {
            text: "与上一条合并"
            enabled: button.mergeEnabled
            onTriggered: button.mergeWithPrevious()
        }
        Menu {
            id: trackMenu
            title: "移到其他字幕轨"

            Instantiator {
                model: button.tracks
                delegate: MenuItem {
                    required property int modelData
                    text: "字幕轨 " + modelData
                    onTriggered: button.moveToTrack(modelData)
                }
                onObjectAdded: (index, object) => trackMenu.insertItem(index, object as MenuItem)
                onObjectRemoved: (index, object) => trackMenu.removeItem(object as MenuItem)
            }
            MenuSeparator {}
            MenuItem {
                text: "新建一条轨并移过去"
                onTriggered: button.moveToNewTrack()
            }
        }
        MenuSeparator {}
        MenuItem {
            text: "删除字幕（Delete）"
            palette.windowText: "#e5484d"
            onTriggered: button.deleteLines()
        }
    }
}
