pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.MainWindow

// The palette button and, while open, the pill of swatches below it.
Item {
    id: view

    property SkinSwitcher switcher: null
    readonly property bool active: switcher?.active ?? false

    width: 36
    height: 36
    z: 1000

    AbstractButton {
        id: palette
        objectName: "vorl.skin.palette"
        anchors.fill: parent
        hoverEnabled: true
        Accessible.name: "选择皮肤"
        scale: (view.switcher?.hovering ?? false) ? 1.06 : 1
        Behavior on scale { NumberAnimation { duration: 120 } }
        onHoveredChanged: if (view.switcher) view.switcher.hovering = hovered
        onClicked: view.switcher?.toggle()

        background: Rectangle {
            radius: 7
            color: view.active ? Qt.alpha(Skin.panelFill, Skin.panelFill.a * 0.66) : "transparent"
            border.width: view.active ? 0.8 : 0
            border.color: Qt.alpha(Skin.accent, 0.34)
        }
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: "paintpalette.fill"
                size: 18
                color: view.active ? Skin.accent : Qt.alpha(Skin.bodyInk, 0.96)
            }
        }
    }

    Popup {
        id: pill
        objectName: "vorl.skin.pill"
        visible: view.switcher?.showsOptions ?? false
        y: 38
        x: (view.width - width) / 2
        padding: 0
        closePolicy: Popup.NoAutoClose
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
            NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 120 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
            NumberAnimation { property: "scale"; from: 1; to: 0.92; duration: 120 }
        }
        background: Rectangle {
            radius: 8
            color: Qt.alpha(Skin.panelFillColor, 0.78)
            border.width: 0.8
            border.color: Qt.rgba(1, 1, 1, 0.26)
        }
        contentWidth: 6 + 14 * 2 + 7 + 6
        contentHeight: 5 + 14 + 5
        Item {
            anchors.fill: parent
            HoverHandler {
                onHoveredChanged: if (view.switcher) view.switcher.hoveringOptions = hovered
            }
            Row {
                anchors.centerIn: parent
                spacing: 7
                Repeater {
                    model: view.switcher?.swatches ?? []
                    delegate: AbstractButton {
                        id: swatch
                        required property var modelData
                        objectName: "vorl.skin.swatch." + modelData.skin
                        width: 14
                        height: 14
                        Accessible.name: modelData.accessibleName
                        onClicked: view.switcher?.selectNamed(modelData.skin)
                        background: Rectangle {
                            x: 1
                            y: 1
                            width: 12
                            height: 12
                            radius: 6
                            color: swatch.modelData.fill
                            border.width: swatch.modelData.ringWidth
                            border.color: Qt.alpha(swatch.modelData.ring, swatch.modelData.ringOpacity)
                        }
                    }
                }
            }
        }
    }
}
