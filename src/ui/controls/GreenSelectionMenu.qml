pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Vorlane.Appearance
import Vorlane.Controls

// The drop-down picker: a glass label with the current choice and a chevron;
// a click opens the options in a menu below it (each option in its own font,
// the current one checked). A choice closes the menu, then `selected` follows
// once on the next turn; a click outside only closes it.
Item {
    id: menu

    property string title
    property var options: []
    // The label's width when fixed, otherwise its largest width.
    property real maximumWidth: 160
    property real labelHeight: 30
    property real labelFontSize: 13
    property bool usesFixedWidth: false
    property bool inverted: false
    property color foregroundColor: "transparent"
    readonly property bool hasForegroundColor: foregroundColor.a > 0
    property var optionFontNames: ({})
    readonly property bool hovering: hover.containsMouse
    readonly property alias opened: popup.opened

    signal selected(string option)

    implicitWidth: menuModel.labelWidth
    implicitHeight: labelHeight

    GreenSelectionMenuModel {
        id: menuModel
        title: menu.title
        options: menu.options
        width: menu.maximumWidth
        usesFixedWidth: menu.usesFixedWidth
        labelFontSize: menu.labelFontSize
        optionFontNames: menu.optionFontNames
        onSelected: option => menu.selected(option)
    }

    Accessible.role: Accessible.ComboBox
    Accessible.name: menuModel.accessibleName

    Rectangle {
        id: glass
        anchors.fill: parent
        radius: 9
        color: menu.hovering ? Skin.glassHoverFill : Skin.glassFill(Skin.skin, 0.72, 0.56)
        border.width: 1
        border.color: Qt.rgba(Skin.translucentTint.r, Skin.translucentTint.g, Skin.translucentTint.b,
                              Math.min(1, Skin.translucentTint.a * (menu.hovering ? 1.6 : 1)))
        gradient: null
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: 8
            border.width: 0.6
            border.color: Qt.rgba(1, 1, 1, Skin.dark ? 0.14 : 0.34)
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Qt.rgba(1, 1, 1, Skin.dark ? (menu.hovering ? 0.12 : 0.06) : (menu.hovering ? 0.38 : 0.34))
                }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, Skin.dark ? 0.018 : 0.06) }
            }
        }
    }

    Text {
        anchors.fill: parent
        text: menu.title
        font.pixelSize: menu.labelFontSize
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: menu.hasForegroundColor ? menu.foregroundColor
             : menu.inverted ? Qt.rgba(1, 1, 1, 0.94) : Skin.titleInk
    }

    // The chevron, 8.5 points, 9 from the trailing edge.
    Shape {
        id: chevron
        width: 8
        height: 5
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        readonly property color ink: menu.hovering
            ? (menu.hasForegroundColor ? menu.foregroundColor : menu.inverted ? "white" : Skin.accentAlt)
            : (menu.hasForegroundColor ? Qt.rgba(menu.foregroundColor.r, menu.foregroundColor.g,
                                                 menu.foregroundColor.b, 0.72)
               : menu.inverted ? Qt.rgba(1, 1, 1, 0.68)
               : Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96))
        ShapePath {
            strokeColor: chevron.ink
            strokeWidth: 1.6
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 0.5; startY: 0.5
            PathLine { x: 4; y: 4.5 }
            PathLine { x: 7.5; y: 0.5 }
        }
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        onPressed: popup.opened ? popup.close() : popup.open()
    }

    Popup {
        id: popup
        y: menu.height + 4
        width: menuModel.menuWidth
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle { color: Skin.dark ? Qt.rgba(0.064, 0.172, 0.135, 1) : "white"; radius: 6 }

        Column {
            Repeater {
                model: popup.opened ? menuModel.rows : []
                delegate: Item {
                    id: row
                    required property var modelData
                    width: popup.width
                    height: 40

                    Rectangle { anchors.fill: parent; color: row.modelData.fill }
                    Rectangle {
                        anchors.fill: parent
                        color: row.modelData.highlight
                        visible: row.modelData.selected || rowMouse.containsMouse
                    }
                    Text {
                        x: 12; y: 12; width: 16; height: 16
                        visible: row.modelData.selected
                        text: "\u2713"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Skin.dark ? Qt.rgba(0.918, 0.957, 0.937, 1) : Qt.rgba(0.16, 0.18, 0.22, 1)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        y: 10; width: parent.width; height: 20
                        text: row.modelData.text
                        font: row.modelData.font
                        color: row.modelData.color
                        clip: true
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    MouseArea {
                        id: rowMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            popup.close()
                            menuModel.choose(row.modelData.text)
                        }
                    }
                }
            }
        }
    }
}
