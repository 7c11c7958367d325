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
    // Drawn between the message and the buttons (an options form).
    property Component accessory: null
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
        Loader {
            objectName: "vorl.alert.accessory"
            anchors.horizontalCenter: parent.horizontalCenter
            active: alert.accessory !== null
            sourceComponent: alert.accessory
            visible: active
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Repeater {
                model: alert.buttons
                delegate: Button {
                    required property var modelData
                    required property int index
                    objectName: "vorl.alert.button." + index
                    text: modelData.text
                    highlighted: index === alert.buttons.length - 1
                    palette.buttonText: modelData.role === "destructive" ? "#d93a3a" : Skin.titleInk
                    onClicked: alert.answered(index)
                }
            }
        }
    }
}
