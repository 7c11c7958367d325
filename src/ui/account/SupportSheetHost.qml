import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The one support sheet on screen (the gate's `supportSheet`), centred over
// the window and sized as each sheet asks within it.
Item {
    id: host

    property AccountGateView gate: null
    readonly property string sheet: gate?.supportSheet ?? ""

    Popup {
        id: popup
        objectName: "vorl.account.supportSheet"
        parent: host
        modal: true
        focus: true
        visible: host.sheet.length > 0
        closePolicy: Popup.CloseOnEscape
        onClosed: if (host.sheet.length > 0) host.gate.dismissSheet()
        padding: 0
        anchors.centerIn: parent
        readonly property real idealWidth: host.sheet === "help" ? 620 : host.sheet === "feedback" ? 590 : 680
        readonly property real idealHeight: host.sheet === "help" ? 560 : host.sheet === "feedback" ? 610 : 650
        readonly property real minimumWidth: host.sheet === "feedback" ? 440 : 420
        readonly property real minimumHeight: host.sheet === "help" ? 320 : host.sheet === "feedback" ? 420 : 360
        width: Math.max(minimumWidth, Math.min(idealWidth, host.width - 40))
        height: Math.max(minimumHeight, Math.min(idealHeight, host.height - 40))
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Skin.dark ? 0.42 : 0.22) }
        background: Rectangle {
            radius: 12
            color: Skin.matteBackground
            clip: true
            SkinMatteBackground { anchors.fill: parent; anchors.margins: 1 }
        }
        // The sheets hold no state of their own (the feedback form's is made
        // afresh by the gate for each opening); only the one asked for shows.
        contentItem: Item {
            LegalDocumentSheet {
                anchors.fill: parent
                visible: host.sheet === "privacy" || host.sheet === "terms"
                focus: visible
                gate: host.gate
                sheet: host.sheet === "privacy" ? "privacy" : "terms"
                onDismiss: host.gate.dismissSheet()
            }
            AppHelpSheet {
                anchors.fill: parent
                visible: host.sheet === "help"
                focus: visible
                gate: host.gate
                onDismiss: host.gate.dismissSheet()
            }
            FeedbackSheet {
                anchors.fill: parent
                visible: host.sheet === "feedback"
                focus: visible
                form: host.gate?.feedback ?? null
                onDismiss: host.gate.dismissSheet()
            }
        }
    }
}
