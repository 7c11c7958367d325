import QtQuick
import Vorlane.Appearance

// The 72-point liquid percentage badge.
Item {
    id: badge

    property int percent: 0
    property bool reduceMotion: false
    implicitWidth: 72
    implicitHeight: 72

    ProgressBadgeFace {
        id: face
        // Room for the shadow and the bouncing dots beyond the disc.
        anchors.centerIn: parent
        width: 72 + 56
        height: 72 + 56
        percent: badge.percent
        reduceMotion: badge.reduceMotion
    }
}
