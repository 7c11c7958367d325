pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls

// The two-position switch between the template gallery ("模板") and the
// custom style editor ("自定义"): a tap jumps the thumb, a swipe of more than
// 12 points picks the side it points to.
Item {
    id: modeSwitch

    // "templates" or "custom".
    property string selection: "templates"
    signal edited(string selection)

    implicitWidth: 72 * 2 + 4
    implicitHeight: 32 + 4

    function choose(mode) {
        if (mode === selection) return
        selection = mode
        edited(mode)
    }

    Accessible.role: Accessible.Grouping
    Accessible.name: "样式模式"

    // The thumb lies behind the track and takes no clicks.
    ControlSurface {
        id: thumb
        objectName: "thumb"
        readonly property real thumbX: modeSwitch.selection === "custom" ? 2 + 72 : 2
        x: thumbX - shadowMargin
        y: 2 - shadowMargin
        width: 72 + 2 * shadowMargin
        height: 32 + 2 * shadowMargin
        radius: -1
        fill: Skin.dark ? Skin.forestPink : Qt.rgba(1, 1, 1, 0.84)
        fillEnd: Skin.dark ? Skin.forestPinkDeep : Qt.rgba(1, 1, 1, 0.54)
        shadow: ({ color: Skin.dark ? Qt.rgba(Skin.forestPink.r, Skin.forestPink.g, Skin.forestPink.b, 0.24)
                                    : Qt.rgba(1, 1, 1, 0.24), radius: 5 })
    }

    ControlSurface {
        anchors.fill: parent
        anchors.margins: -shadowMargin
        radius: -1
        fill: Skin.dark ? Qt.rgba(Skin.forestDeep2.r, Skin.forestDeep2.g, Skin.forestDeep2.b, 0.8)
                        : Qt.rgba(0, 0, 0, 0.16)
        border: Skin.dark ? Qt.rgba(Skin.forestMint.r, Skin.forestMint.g, Skin.forestMint.b, 0.16)
                          : Qt.rgba(1, 1, 1, 0.2)
        borderWidth: 0.8
    }

    Row {
        x: 2
        y: 2
        Repeater {
            model: [{ mode: "templates", title: "模板" }, { mode: "custom", title: "自定义" }]
            delegate: Item {
                id: segment
                required property var modelData
                readonly property bool chosen: modeSwitch.selection === modelData.mode
                width: 72
                height: 32
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Text {
                    anchors.centerIn: parent
                    text: segment.modelData.title
                    font.pixelSize: 13
                    font.weight: segment.chosen ? Font.DemiBold : Font.Medium
                    // The business skin's idle segment at 0.78 read below 4.5:1 on its track.
                    color: Skin.dark ? Qt.rgba(1, 1, 1, segment.chosen ? 1 : 0.78)
                                     : Qt.rgba(Skin.titleInk.r, Skin.titleInk.g, Skin.titleInk.b,
                                               segment.chosen ? 0.94 : 0.9)
                }
                TapHandler { onTapped: modeSwitch.choose(segment.modelData.mode) }
            }
        }
    }

    DragHandler {
        id: swipe
        target: null
        yAxis.enabled: false
        dragThreshold: 8
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: {
            if (!active)
                modeSwitch.choose(StyleControls.modeAfterSwipe(modeSwitch.selection, translation.x))
        }
    }
}
