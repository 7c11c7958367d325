pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Controls

// The drop-down picker: a glass label with the current choice and a chevron;
// a click opens the options in a menu below it (each option in its own font,
// the current one checked). A choice closes the menu, then `selected` follows
// once on the next turn; a click outside only closes it. Tab reaches it:
// Space, Return or an arrow opens the menu, the arrows move through the
// options, Space or Return chooses one and Escape closes it.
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
    Accessible.onPressAction: menu.openFromKeyboard()

    activeFocusOnTab: true
    Keys.onPressed: event => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) return
        switch (event.key) {
        case Qt.Key_Space: case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Down: case Qt.Key_Up:
            menu.openFromKeyboard()
            event.accepted = true
        }
    }

    // Opens with the current option under the keys.
    function openFromKeyboard() {
        if (popup.opened) return
        popup.keyIndex = menuModel.selectedIndex
        popup.open()
    }

    SelectionMenuGlass {
        id: glass
        anchors.fill: parent
        anchors.margins: -shadowMargin
        hovering: menu.hovering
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
    Symbol {
        id: chevron
        name: "chevron.down"
        size: 8.5
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        color: menu.hovering
            ? (menu.hasForegroundColor ? menu.foregroundColor : menu.inverted ? "white" : Skin.accentAlt)
            : (menu.hasForegroundColor ? Qt.rgba(menu.foregroundColor.r, menu.foregroundColor.g,
                                                 menu.foregroundColor.b, 0.72)
               : menu.inverted ? Qt.rgba(1, 1, 1, 0.68)
               : Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, 0.96))
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        onPressed: {
            popup.keyIndex = -1
            popup.opened ? popup.close() : popup.open()
        }
    }

    Popup {
        id: popup
        // The option the keys are on; -1 while the pointer chooses.
        property int keyIndex: -1
        readonly property int rowCount: menuModel.rows.length
        y: menu.height + 4
        width: menuModel.menuWidth
        padding: 0
        // Opened by the keys it takes them; opened by the pointer it leaves them where they were.
        focus: keyIndex >= 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle { color: Skin.dark ? Qt.rgba(0.064, 0.172, 0.135, 1) : "white"; radius: 6 }
        // The keys go back to the menu they opened from.
        onClosed: if (menu.visible && keyIndex >= 0) menu.forceActiveFocus()

        Column {
            focus: true
            Keys.onPressed: event => {
                switch (event.key) {
                case Qt.Key_Down:
                    popup.keyIndex = Math.min(popup.keyIndex + 1, popup.rowCount - 1)
                    break
                case Qt.Key_Up:
                    popup.keyIndex = Math.max(popup.keyIndex - 1, 0)
                    break
                case Qt.Key_Home:
                    popup.keyIndex = 0
                    break
                case Qt.Key_End:
                    popup.keyIndex = popup.rowCount - 1
                    break
                case Qt.Key_Space: case Qt.Key_Return: case Qt.Key_Enter:
                    if (popup.keyIndex >= 0 && popup.keyIndex < popup.rowCount) {
                        const option = menuModel.rows[popup.keyIndex].text
                        popup.close()
                        menuModel.choose(option)
                    }
                    break
                case Qt.Key_Tab: case Qt.Key_Backtab:
                    popup.close()
                    break
                default:
                    return
                }
                event.accepted = true
            }

            Repeater {
                model: menuModel.rows
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    width: popup.width
                    height: 40
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: row.modelData.text
                    Accessible.checkable: true
                    Accessible.checked: row.modelData.selected === true
                    Accessible.onPressAction: row.pick()

                    function pick() {
                        // Closing can take this row away with the list.
                        const option = row.modelData.text
                        popup.close()
                        menuModel.choose(option)
                    }

                    Rectangle { anchors.fill: parent; color: row.modelData.fill }
                    Rectangle {
                        anchors.fill: parent
                        color: row.modelData.highlight
                        visible: row.modelData.selected || rowMouse.containsMouse || row.index === popup.keyIndex
                    }
                    IconImage {
                        x: 12; y: 12; width: 16; height: 16
                        visible: row.modelData.selected
                        name: "checkmark"
                        side: 16
                        size: 14
                        color: Skin.dark ? Qt.rgba(0.918, 0.957, 0.937, 1) : Qt.rgba(0.16, 0.18, 0.22, 1)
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
                        onClicked: row.pick()
                    }
                }
            }
        }
    }
}
