import QtQuick

Item {
    NoSuchItem {}
}
