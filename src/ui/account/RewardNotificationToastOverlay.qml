import QtQuick
import Vorlane.Account

// Lies over the whole window content and takes no clicks itself: only the
// card does, at the top-trailing corner, while the host shows one.
Item {
    id: overlay

    property RewardNotificationToastHost host: null

    NotificationWindowProbe {
        width: 0
        height: 0
        host: overlay.host
    }

    // One card per toast: a new toast is a new card.
    Repeater {
        model: overlay.host?.card ? [overlay.host.card] : []
        RewardNotificationToastCard {
            required property RewardNotificationToastView modelData
            toast: modelData
            anchors.right: parent.right
            anchors.rightMargin: 20
            y: 14
        }
    }
}
