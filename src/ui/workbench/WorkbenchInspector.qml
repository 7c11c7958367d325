pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Vorlane.Appearance
import Vorlane.Preview
import Vorlane.Workbench

// The inspector's content: the two tabs ("字幕识别", "字幕样式") over the open
// tab. The recognition tab holds the header (confirmation and translation,
// supplied as `recognitionHeader`) with the add button, a divider and the
// review list (`reviewList`); the style tab holds the style-only canvas with
// its panel (`stylePanel`). The tab switch slides and fades over 0.18 s.
Item {
    id: inspector

    property ChineseSubtitleReviewView workbench: null
    property Component recognitionHeader: null
    property Component reviewList: null
    property Component stylePanel: null
    // The add button's action (adding a line at the playhead).
    signal addSubtitleRequested()

    // Stands in until a workbench is given.
    PreviewCanvasView { id: idleCanvas }

    readonly property string panel: workbench ? workbench.workbenchPanel : "字幕识别"
    readonly property bool onRecognition: panel === "字幕识别"
    readonly property bool anyLineSelected: workbench !== null && workbench.hasLineSelection

    Row {
        id: tabs
        width: parent.width
        height: 44
        Repeater {
            model: [{ title: "字幕识别", symbol: "text.bubble" }, { title: "字幕样式", symbol: "paintbrush" }]
            delegate: WorkbenchTabButtonStyle {
                id: tab
                required property var modelData
                readonly property bool selected: inspector.panel === tab.modelData.title
                readonly property var look: WorkbenchInspectorLook.tabLabel(Skin.skin, tab.selected)
                objectName: "workbenchTab-" + tab.modelData.title
                width: tabs.width / 2
                height: 44
                Accessible.name: tab.modelData.title
                onClicked: if (inspector.workbench) inspector.workbench.selectWorkbenchPanel(tab.modelData.title)
                contentItem: Item {
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0; color: tab.look.gradientTop }
                            GradientStop { position: 1; color: tab.look.gradientBottom }
                        }
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: tab.modelData.symbol
                            size: 13.5
                            color: tab.look.ink
                        }
                        Text {
                            text: tab.modelData.title
                            font: Skin.font(13.5, Font.DemiBold)
                            color: tab.look.ink
                        }
                    }
                    Rectangle {
                        objectName: "tabUnderline"
                        visible: tab.look.underline
                        width: 44
                        height: 2.5
                        radius: 1.25
                        color: Skin.forestPink
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 2
                    }
                }
            }
        }
    }

    Item {
        id: content
        anchors.top: tabs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        // Recognition: enters from the trailing edge, leaves to the leading edge.
        Item {
            id: recognitionPane
            objectName: "recognitionPane"
            width: content.width
            height: content.height
            x: recognitionMove.offset
            opacity: recognitionMove.fade
            visible: opacity > 0
            PaneTransition {
                id: recognitionMove
                shown: inspector.onRecognition
                enterFrom: content.width
                leaveTo: -content.width
            }

            Item {
                id: header
                width: parent.width
                height: Math.max(headerLoader.height, 48)
                Loader {
                    id: headerLoader
                    x: 20
                    y: 6
                    width: parent.width - 20 - 90
                    sourceComponent: inspector.recognitionHeader
                }
                Rectangle {
                    visible: inspector.workbench !== null && inspector.workbench.inspectorIsWide
                    width: parent.width
                    height: 1
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(Skin.titleInk.r, Skin.titleInk.g, Skin.titleInk.b, 0.16)
                }
                Button {
                    objectName: "addSubtitleButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 54
                    y: 16
                    width: 32
                    height: 32
                    padding: 0
                    flat: true
                    Accessible.name: "新增字幕"
                    ToolTip.text: "新增字幕并同步到时间轴"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    background: Item {
                        ShapeShadow {
                            anchors.fill: parent
                            anchors.margins: -margin
                            shapeRadius: 16
                            blur: 8
                            offsetY: 3
                            color: Qt.alpha(Skin.accentAlt, 0.22)
                        }
                        // The fill runs from the top-leading to the bottom-trailing corner.
                        Shape {
                            anchors.fill: parent
                            // Multisampled, so the circle's edge stays smooth.
                            layer.enabled: true
                            layer.samples: 4
                            ShapePath {
                                strokeWidth: 1
                                strokeColor: Qt.rgba(1, 1, 1, 0.16)
                                fillGradient: LinearGradient {
                                    x1: 0; y1: 0; x2: 32; y2: 32
                                    GradientStop { position: 0; color: Skin.business ? Qt.rgba(1, 1, 1, 0.78) : Skin.forestPink }
                                    GradientStop { position: 1; color: Skin.business ? Qt.rgba(0.62, 0.66, 0.73, 0.72) : Skin.forestPinkDeep }
                                }
                                // A circle stroked inside its 32-point frame.
                                PathAngleArc { centerX: 16; centerY: 16; radiusX: 15.5; radiusY: 15.5; startAngle: 0; sweepAngle: 360 }
                            }
                        }
                    }
                    contentItem: Item {
                        Symbol {
                            objectName: "addSubtitleSymbol"
                            anchors.centerIn: parent
                            name: "plus"
                            size: 12
                            // A touch softer while no line is selected.
                            color: inspector.anyLineSelected ? "white" : Qt.rgba(1, 1, 1, 0.94)
                        }
                    }
                    onClicked: inspector.addSubtitleRequested()
                }
            }
            Rectangle {
                id: divider
                anchors.top: header.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.14)
            }
            Loader {
                anchors.top: divider.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                sourceComponent: inspector.reviewList
            }
        }

        // Style: enters from the leading edge, leaves to the trailing edge.
        Item {
            id: stylePane
            objectName: "stylePane"
            width: content.width
            height: content.height
            x: styleMove.offset
            opacity: styleMove.fade
            visible: opacity > 0
            PaneTransition {
                id: styleMove
                shown: !inspector.onRecognition
                enterFrom: -content.width
                leaveTo: content.width
            }
            // Built the first time the tab opens, then kept: the recognition
            // tab is the one shown first, and the style canvas with its
            // template gallery would only slow that first frame. (A Repeater:
            // a Loader cannot build this file's bound components.)
            property bool opened: false
            readonly property bool wanted: !inspector.onRecognition
            onWantedChanged: if (wanted) opened = true
            Component.onCompleted: if (wanted) opened = true
            Repeater {
                model: stylePane.opened ? 1 : 0
                delegate: PreviewCanvas {
                    objectName: "styleCanvas"
                    width: stylePane.width
                    height: stylePane.height
                    canvas: inspector.workbench ? inspector.workbench.styleCanvas : idleCanvas
                    stylePanel: inspector.stylePanel
                }
            }
        }
    }
}
