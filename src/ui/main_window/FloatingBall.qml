import QtQuick
import Vorlane.Appearance
import Vorlane.MainWindow

// The 58-point ball: the task's progress ring, the percentage or a check.
Item {
    id: ball

    property FloatingWorkspaceView model: null
    readonly property bool forest: Skin.dark
    readonly property real fraction: model?.progressFraction ?? 0
    readonly property color ringColor: forest ? Skin.forestGreen : Qt.rgba(0.1, 0.48, 1.0, 1)

    width: 58
    height: 58
    Accessible.role: Accessible.Button
    Accessible.name: model?.accessibleName ?? ""
    Accessible.onPressAction: ball.model?.restore()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.48)
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: ball.forest ? Skin.forestDeep2 : Qt.rgba(0.3, 0.34, 0.41, 1) }
            GradientStop { position: 0.5; color: ball.forest ? Skin.forestDeep5 : Qt.rgba(0.54, 0.58, 0.66, 1) }
            GradientStop { position: 1; color: ball.forest ? Skin.forestPinkDeep : Qt.rgba(0.82, 0.85, 0.9, 1) }
        }
    }

    Canvas {
        id: ring
        anchors.fill: parent
        property real fraction: ball.fraction
        property color track: Qt.alpha(Skin.bodyInk, (ball.forest ? 0.18 : 0.12) * 0.82)
        property color stroke: (ball.model?.paused ?? false) ? Skin.warmInk : Qt.alpha(ball.ringColor, 0.78)
        onFractionChanged: requestPaint()
        onStrokeChanged: requestPaint()
        onTrackChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = width / 2 - 4 - 2.5
            ctx.lineWidth = 5
            ctx.strokeStyle = ring.track
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            if (ring.fraction > 0) {
                ctx.lineCap = "round"
                ctx.strokeStyle = ring.stroke
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * ring.fraction)
                ctx.stroke()
            }
        }
    }

    Symbol {
        visible: ball.model?.done ?? false
        anchors.centerIn: parent
        name: "checkmark"
        size: 19
        color: ball.ringColor
    }
    Text {
        objectName: "vorl.floating.percent"
        visible: !(ball.model?.done ?? false)
        anchors.centerIn: parent
        text: ball.model?.percentText ?? ""
        font.family: Skin.monospaceFamily
        font.pixelSize: 14
        font.bold: true
        color: Skin.titleInk
    }
}
