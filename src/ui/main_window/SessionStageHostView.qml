import QtQuick
import Vorlane.MainWindow

// The current task's stage: its screen, switched without any transition,
// and the task's two alerts.
Item {
    id: host

    property SessionStageHost model: null
    // The embedded workbench's view for the result screen.
    property Component workbenchComponent: null

    Loader {
        id: stage
        anchors.fill: parent
        sourceComponent: {
            switch (host.model?.screenKind ?? "") {
            case "import": return importScreen
            case "processing": return processingScreen
            case "result": return resultScreen
            }
            return null
        }
        // The same kind with a new model (a new stage) is a new screen.
        property QtObject screenModel: host.model?.screen ?? null
        onScreenModelChanged: { active = false; active = true }
        onLoaded: {
            // Read the screen from the host: kind and screen change together,
            // and screenModel may not have caught up when the new kind loads.
            const kind = host.model?.screenKind ?? ""
            const screen = host.model?.screen ?? null
            if (kind === "import")
                stage.item.zone = screen
            else if (kind === "processing")
                stage.item.screen = screen
            else if (kind === "result") {
                stage.item.workbenchComponent = host.workbenchComponent
                stage.item.screen = screen
            }
        }
    }

    Component {
        id: importScreen
        DropZoneView {}
    }
    Component {
        id: processingScreen
        ProcessingView {}
    }
    Component {
        id: resultScreen
        PreviewExportScreen {}
    }

    StageAlert {
        objectName: "vorl.stage.errorAlert"
        parent: host
        shown: host.model?.errorPresented ?? false
        title: host.model?.errorTitle ?? "出错了"
        message: host.model?.errorText ?? ""
        buttons: [{ text: "关闭", role: "default" }]
        onAnswered: host.model?.closeError()
        onDismissed: host.model?.closeError()
    }
    StageAlert {
        objectName: "vorl.stage.noticeAlert"
        parent: host
        shown: host.model?.noticePresented ?? false
        title: "文稿更新完成"
        message: host.model?.noticeText ?? ""
        buttons: [{ text: "知道了", role: "default" }]
        onAnswered: host.model?.closeNotice()
        onDismissed: host.model?.closeNotice()
    }
}
