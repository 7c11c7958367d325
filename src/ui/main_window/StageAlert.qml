pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance

// An in-window modal alert: a title, a plain-text message and its buttons
// (the last is the default). Escape or any other way of closing without a
// button counts as `dismissed`.
Popup {
    id: alert

    property string title: ""
    property string message: ""
    // [{ text, role }]: role "cancel", "destructive" or "default".
    property var buttons: []
    // Drawn between the message and the buttons (an options form). An item
    // rather than a component, so the owner declares it with its bindings
    // to the owner's own properties.
    property Item accessory: null
    signal answered(int index)
    signal dismissed()

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: 360
    padding: 20
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    // Bound by the owner: open while true. The owner clears its field on an
    // answer, which closes the alert.
    property bool shown: false
    onShownChanged: alert.shown ? alert.open() : alert.close()
    Component.onCompleted: if (alert.shown) alert.open()
    // Closed by Escape while still shown: a dismissal, told once the popup
    // has finished closing.
    onClosed: if (alert.shown) Qt.callLater(alert.dismissed)

    background: Rectangle {
        radius: 14
        color: Skin.dark ? Skin.forestDeep4 : Skin.panelFillColor
        border.width: 1
        border.color: Skin.hairline
    }

    contentItem: Column {
        spacing: 12
        // The popup itself takes no attached properties; its content is
        // what a screen reader announces.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.title
        Accessible.description: alert.message

        Text {
            objectName: "vorl.alert.title"
            width: alert.availableWidth
            text: alert.title
            textFormat: Text.PlainText
            font: Skin.font(14, 600)
            color: Skin.titleInk
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "vorl.alert.message"
            width: alert.availableWidth
            text: alert.message
            textFormat: Text.PlainText
            font: Skin.font(12, 400)
            color: Skin.bodyInk
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: text.length > 0
        }
        Item {
            objectName: "vorl.alert.accessory"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: alert.accessory?.implicitWidth ?? 0
            implicitHeight: alert.accessory?.implicitHeight ?? 0
            visible: alert.accessory !== null
            children: alert.accessory !== null ? [alert.accessory] : []
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Repeater {
                model: alert.buttons
                delegate: Button {
                    required property var modelData
                    required property int index
                    readonly property bool destructive: modelData.role === "destructive"
                    objectName: "vorl.alert.button." + index
                    text: modelData.text
                    highlighted: index === alert.buttons.length - 1
                    // A highlighted button draws its text in brightText on
                    // `dark`: a destructive default is filled red. The others
                    // sit on the skin's chip fill, so the skin's ink reads on
                    // them in the dark skin too.
                    palette.dark: destructive ? "#d93a3a" : alert.palette.dark
                    palette.button: Skin.chipFill
                    palette.buttonText: destructive ? "#d93a3a" : Skin.titleInk
                    onClicked: alert.answered(index)
                }
            }
        }
    }
}
