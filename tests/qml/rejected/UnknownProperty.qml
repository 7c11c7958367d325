import QtQuick
import Vorlane.Appearance

Rectangle {
    color: Skin.noSuchColour
}
