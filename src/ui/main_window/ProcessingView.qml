import QtQuick
import QtQuick.Layouts
import Vorlane.Appearance
import Vorlane.MainWindow

// While a task's recognition runs: the bobbing label, the illustration over
// the progress picture, the three stages and the pause and cancel buttons.
Item {
    id: view

    // Given by the stage host.
    property ProcessingScreen screen: null

    Component.onCompleted: view.screen?.appear()
    onScreenChanged: view.screen?.appear()

    Card {
        id: card
        width: 1080
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -42
        padding: 24
        surfaceOpacity: view.screen?.cardSurfaceOpacity ?? 0.62
        frosted: true

        Column {
            width: 1080 - 48
            spacing: 0

            Item {
                width: parent.width
                height: 40 + 16
                FloatingLoadingLabel {
                    objectName: "vorl.processing.label"
                    width: 140
                    height: 40
                    Accessible.name: "正在生成字幕"
                }
            }

            Item {
                id: illustrationRow
                width: parent.width
                height: 340 + 8
                readonly property real rowWidth: 340 + 24 + 660
                Item {
                    x: (illustrationRow.width - illustrationRow.rowWidth) / 2
                    y: 8 + (340 - 310) / 2
                    width: 340
                    height: 310
                    z: 2
                    GunActionLoop {
                        objectName: "vorl.processing.illustration"
                        width: implicitWidth
                        height: 310
                        ending: view.screen?.ending ?? false
                    }
                }
                Item {
                    x: (illustrationRow.width - illustrationRow.rowWidth) / 2 + 340 + 24 - 22
                    y: 8 + (340 - 330) / 2
                    width: 660
                    height: 330
                    z: 1
                    VorlaneProgress {
                        objectName: "vorl.processing.progress"
                        anchors.centerIn: parent
                        progress: view.screen?.displayedProgress ?? 0
                    }
                }
            }

            Item {
                width: parent.width
                height: 54 + tracker.height
                ProcessingStageTrackerView {
                    id: tracker
                    x: 18
                    y: 54
                    width: parent.width - 36
                    tracker: view.screen?.tracker ?? null
                }
            }

            Item {
                width: parent.width
                height: 54 + 52
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 54
                    spacing: 32
                    ActionButton {
                        objectName: "vorl.processing.pause"
                        kind: "greenAction"
                        prominent: true
                        translucent: true
                        text: view.screen?.pauseTitle ?? ""
                        symbol: view.screen?.pauseSymbol ?? ""
                        onClicked: view.screen?.togglePause()
                    }
                    ActionButton {
                        objectName: "vorl.processing.cancel"
                        kind: "secondary"
                        prominent: false
                        text: "取消"
                        onClicked: view.screen?.cancel()
                    }
                }
            }
        }
    }
}
