import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The window's root view: the workspace (`workspace`, built by the window
// content) while signed in, the sign-in screen otherwise, each made anew
// when the state changes; the support sheets over either.
Item {
    id: gateItem

    property AccountGateView gate: null
    // What the signed-in branch shows: the main window's content.
    property Component workspace: null

    // Each change of the signed-in state makes the branch anew: the workspace
    // loader restarts, and the sign-in screen follows its new model object.
    Loader {
        objectName: "vorl.account.workspaceBranch"
        anchors.fill: parent
        active: gateItem.gate?.loggedIn ?? false
        sourceComponent: gateItem.workspace
    }
    Repeater {
        model: gateItem.gate?.accessView ? [gateItem.gate.accessView] : []
        delegate: AccountAccessScreen {
            required property AccountAccessView modelData
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            view: modelData
        }
    }

    SupportSheetHost {
        anchors.fill: parent
        gate: gateItem.gate
    }
}
