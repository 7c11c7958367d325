pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vorlane.MainWindow
import Vorlane.Preview

// The sessions' questions as in-window sheets over the whole window: the
// export-format alert with its options form and every other alert. A
// session lists its default button first; the sheet draws it last, where
// the default goes, and answers with the session's index.
Item {
    id: host

    property SessionDialogs dialogs: null
    readonly property var sessionButtons: host.dialogs?.buttons ?? []

    function shownButtons() {
        const shown = []
        const count = host.sessionButtons.length
        for (let i = count - 1; i >= 0; --i) {
            const text = host.sessionButtons[i]
            const role = i === 0 ? (host.dialogs?.warning ? "destructive" : "default")
                                 : (text.indexOf("取消") === 0 ? "cancel" : "")
            shown.push({ text: text, role: role })
        }
        return shown
    }

    StageAlert {
        objectName: "vorl.session.alert"
        parent: Overlay.overlay
        shown: host.dialogs?.kind === "alert"
        width: 400
        title: host.dialogs?.message ?? ""
        message: host.dialogs?.informativeText ?? ""
        buttons: host.shownButtons()
        onAnswered: index => host.dialogs.answer(host.sessionButtons.length - 1 - index)
        onDismissed: host.dialogs?.cancel()
    }

    StageAlert {
        objectName: "vorl.session.formatAlert"
        parent: Overlay.overlay
        shown: host.dialogs?.kind === "format"
        width: 400
        title: host.dialogs?.message ?? ""
        message: host.dialogs?.informativeText ?? ""
        buttons: host.shownButtons()
        accessory: ExportOptionsForm {
            options: host.dialogs?.options ?? null
        }
        onAnswered: index => host.dialogs.answer(host.sessionButtons.length - 1 - index)
        onDismissed: host.dialogs?.cancel()
    }
}
