import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
import Vorlane.Account

// The signed-out screen: header, the form card of the mode, the option or
// consent row, the status line, the submit button and the links under it.
// Every rule is the view model's; this only lays out and forwards.
Item {
    id: screen

    // The gate always sets it; the stand-in keeps every binding defined.
    property AccountAccessView view: AccountAccessView {}

    readonly property bool loginMode: view.mode === "login"
    readonly property bool registerMode: view.mode === "register"
    readonly property real secondaryOpacity: Skin.dark ? 0.86 : 0.84
    readonly property color secondaryInk: at(Skin.bodyInk, secondaryOpacity)
    readonly property color inputInk: Skin.dark ? Qt.rgba(0.96, 0.99, 0.97, 1) : Skin.titleInk
    readonly property color placeholderInk: Skin.dark ? Qt.rgba(0.76, 0.86, 0.80, 1)
                                                      : Skin.business ? Qt.rgba(0.36, 0.40, 0.48, 1)
                                                                      : Qt.rgba(0.22, 0.34, 0.28, 1)
    readonly property color dividerInk: at(Skin.hairline, 0.48)

    function at(c, a) { return Qt.rgba(c.r, c.g, c.b, c.a * a) }

    implicitWidth: 960
    implicitHeight: 595

    // Focus follows the model (a sent code, a mode switch, Return).
    readonly property int focusRequest: view.focusRequest
    onFocusRequestChanged: {
        const field = screen.view.focusedField
        const target = field === "email" ? emailInput
                     : field === "localPart" ? localPartInput
                     : field === "password" ? passwordInput
                     : field === "code" ? codeInput
                     : field === "confirm" ? confirmInput : null
        if (target)
            target.forceActiveFocus()
        else
            screen.forceActiveFocus()
    }
    Component.onCompleted: {
        if (screen.registerMode) localPartInput.forceActiveFocus()
        else emailInput.forceActiveFocus()
    }

    SkinMatteBackground { anchors.fill: parent }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: screen.at(Skin.glassFill(Skin.skin, 0.78, 0.96), 0.34) }
            GradientStop { position: 1; color: screen.at(Skin.accent, 0.035) }
        }
    }
    Rectangle {
        width: 520
        height: 520
        radius: 260
        x: parent.width / 2 + 520 - 260
        y: parent.height / 2 + 360 - 260
        color: screen.at(Skin.accent, 0.035)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: scroller.width
            y: Math.max(0, (scroller.height - implicitHeight) / 2)
            spacing: 0

            Item { width: 1; height: 54 }
            // The application's icon: the program ships none yet, so a mark
            // in the accent stands in.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 76
                height: 76
                radius: 18
                color: Skin.accent
                Symbol {
                    anchors.centerIn: parent
                    name: "captions.bubble"
                    size: 42
                    color: "white"
                }
            }
            Item { width: 1; height: 16 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Vorlane"
                font.family: screen.view.productFontFamily
                font.pixelSize: 34
                font.weight: Font.DemiBold
                font.letterSpacing: 0.25
                color: Skin.titleInk
            }
            Item { width: 1; height: 6 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.loginMode ? "使用邮箱和密码登录" : screen.registerMode ? "验证邮箱并创建账号" : "验证邮箱后重设密码"
                font.pixelSize: 13
                font.weight: Font.Medium
                color: screen.secondaryInk
            }
            Item { width: 1; height: 34 }

            // accountFormCard
            Item {
                id: card
                objectName: "vorl.account.formCard"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 420
                height: rows.implicitHeight

                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 6
                    anchors.bottomMargin: -6
                    radius: 14
                    color: screen.at(Skin.shadow, 0.12)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: screen.at(Skin.glassFill(Skin.skin, 0.78, 0.96), 0.94)
                    border.width: 1
                    border.color: screen.dividerInk
                }

                Column {
                    id: rows
                    width: parent.width

                    // e-mail
                    FormRow {
                        icon: "envelope"
                        TextField {
                            id: emailInput
                            objectName: "vorl.account.email"
                            Accessible.name: placeholderText
                            visible: !screen.registerMode
                            width: visible ? parent.width - (changeButton.visible ? changeButton.width + 11 : 0) : 0
                            anchors.verticalCenter: parent.verticalCenter
                            placeholderText: "邮箱地址"
                            text: screen.view.email
                            enabled: !screen.view.busy && !screen.view.codeSent
                            onTextEdited: screen.view.email = text
                            onAccepted: screen.view.returnPressed("email")
                            onActiveFocusChanged: if (activeFocus) screen.view.noteFocus("email")
                            background: null
                            color: screen.inputInk
                            placeholderTextColor: screen.placeholderInk
                            font.pixelSize: 14
                            leftPadding: 0
                        }
                        TextField {
                            id: localPartInput
                            objectName: "vorl.account.localPart"
                            Accessible.name: placeholderText
                            visible: screen.registerMode
                            width: visible ? parent.width - atSign.width - domainPicker.width - 22
                                             - (changeButton.visible ? changeButton.width + 11 : 0) : 0
                            anchors.verticalCenter: parent.verticalCenter
                            placeholderText: "邮箱账号"
                            text: screen.view.registrationEmailLocalPart
                            enabled: !screen.view.busy && !screen.view.codeSent
                            onTextEdited: screen.view.registrationEmailLocalPart = text
                            onAccepted: screen.view.returnPressed("localPart")
                            onActiveFocusChanged: if (activeFocus) screen.view.noteFocus("localPart")
                            background: null
                            color: screen.inputInk
                            placeholderTextColor: screen.placeholderInk
                            font.pixelSize: 14
                            leftPadding: 0
                        }
                        Text {
                            id: atSign
                            visible: screen.registerMode
                            anchors.verticalCenter: parent.verticalCenter
                            text: "@"
                            color: screen.secondaryInk
                            font.pixelSize: 14
                        }
                        ComboBox {
                            id: domainPicker
                            objectName: "vorl.account.domain"
                            visible: screen.registerMode
                            anchors.verticalCenter: parent.verticalCenter
                            width: visible ? 132 : 0
                            height: 30
                            model: screen.view.registrationEmailDomains
                            currentIndex: screen.view.registrationEmailDomainIndex
                            enabled: !screen.view.busy && !screen.view.codeSent
                            onActivated: function (index) { screen.view.registrationEmailDomain = screen.view.registrationEmailDomains[index] }
                            Accessible.name: "邮箱后缀"
                            font.pixelSize: 13
                        }
                        LinkButton {
                            id: changeButton
                            objectName: "vorl.account.changeEmail"
                            visible: !screen.loginMode && screen.view.codeSent
                            anchors.verticalCenter: parent.verticalCenter
                            text: "更换"
                            onClicked: screen.view.changeEmail()
                        }
                    }
                    Divider { visible: true }

                    // captchaRow
                    Item {
                        objectName: "vorl.account.captchaRow"
                        visible: !screen.loginMode
                        width: parent.width
                        height: visible ? 10 + 110 + 3 + 24 + 10 : 0
                        Row {
                            x: 16
                            y: 10
                            spacing: 11
                            Symbol {
                                width: 20
                                name: "checkmark.shield"
                                size: 15
                                color: screen.at(screen.secondaryInk, 0.78)
                            }
                            Column {
                                width: 220
                                spacing: 3
                                Item {
                                    width: 220
                                    height: 110
                                    clip: true
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 6
                                        color: screen.at(Skin.hairline, 0.3)
                                    }
                                    CaptchaImage {
                                        anchors.fill: parent
                                        view: screen.view
                                    }
                                    BusyIndicator {
                                        anchors.centerIn: parent
                                        width: 28
                                        height: 28
                                        running: visible
                                        visible: !screen.view.captchaShown
                                    }
                                    CaptchaImage {
                                        objectName: "vorl.account.captchaPiece"
                                        width: 35.75
                                        height: 35.75
                                        x: screen.view.captchaOffset * 0.6875
                                        y: screen.view.captchaPieceY * 0.6875
                                        view: screen.view
                                        piece: true
                                    }
                                }
                                Slider {
                                    id: captchaSlider
                                    objectName: "vorl.account.captchaSlider"
                                    Accessible.name: "拼图滑块"
                                    width: 220
                                    height: 24
                                    from: 0
                                    to: 268
                                    value: screen.view.captchaOffset
                                    enabled: screen.view.sliderEnabled
                                    onMoved: screen.view.recordCaptchaDrag(value)
                                    onPressedChanged: if (!pressed) screen.view.finishCaptchaDrag()
                                }
                            }
                            Item { width: 4; height: 1 }
                            AbstractButton {
                                objectName: "vorl.account.captchaRefresh"
                                Accessible.name: "换一张"
                                width: 28
                                height: 28
                                enabled: screen.view.refreshEnabled
                                onClicked: screen.view.loadCaptcha()
                                ToolTip.text: "换一张"
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                hoverEnabled: true
                                opacity: enabled ? 1 : 0.5
                                contentItem: Symbol { name: "arrow.clockwise"; size: 15; color: Skin.accent }
                            }
                        }
                    }
                    Divider { visible: !screen.loginMode }

                    // code
                    FormRow {
                        visible: !screen.loginMode
                        icon: "number"
                        TextField {
                            id: codeInput
                            objectName: "vorl.account.code"
                            Accessible.name: placeholderText
                            width: parent.width - 1 - codeButton.width - 22
                            anchors.verticalCenter: parent.verticalCenter
                            placeholderText: "6 位邮箱验证码"
                            text: screen.view.code
                            enabled: screen.view.codeSent && !screen.view.busy
                            onTextEdited: screen.view.code = text
                            onActiveFocusChanged: if (activeFocus) screen.view.noteFocus("code")
                            background: null
                            color: screen.inputInk
                            placeholderTextColor: screen.placeholderInk
                            font.family: "Liberation Mono"
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            leftPadding: 0
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 1
                            height: 20
                            color: screen.dividerInk
                        }
                        LinkButton {
                            id: codeButton
                            objectName: "vorl.account.codeButton"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(76, implicitWidth)
                            text: screen.view.codeButtonTitle
                            enabled: screen.view.canRequestCode
                            ink: enabled ? Skin.accent : screen.at(screen.secondaryInk, 0.5)
                            onClicked: screen.view.requestCode()
                        }
                    }
                    Divider { visible: !screen.loginMode }

                    // password
                    FormRow {
                        icon: "lock"
                        TextField {
                            id: passwordInput
                            objectName: "vorl.account.password"
                            Accessible.name: placeholderText
                            width: parent.width - eyeButton.width - 11
                            anchors.verticalCenter: parent.verticalCenter
                            placeholderText: screen.view.mode === "reset" ? "设置新密码（至少 8 位）" : "密码（至少 8 位）"
                            text: screen.view.password
                            echoMode: screen.view.showPassword ? TextInput.Normal : TextInput.Password
                            onTextEdited: screen.view.password = text
                            onAccepted: screen.view.returnPressed("password")
                            onActiveFocusChanged: if (activeFocus) screen.view.noteFocus("password")
                            background: null
                            color: screen.inputInk
                            placeholderTextColor: screen.placeholderInk
                            font.pixelSize: 14
                            leftPadding: 0
                        }
                        AbstractButton {
                            id: eyeButton
                            objectName: "vorl.account.eye"
                            Accessible.name: screen.view.showPassword ? "隐藏密码" : "显示密码"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            onClicked: screen.view.showPassword = !screen.view.showPassword
                            contentItem: Symbol {
                                name: screen.view.showPassword ? "eye.slash" : "eye"
                                size: 15
                                color: screen.at(screen.secondaryInk, 0.72)
                            }
                        }
                    }
                    Divider { visible: !screen.loginMode }

                    // confirm
                    FormRow {
                        visible: !screen.loginMode
                        icon: "lock.badge.checkmark"
                        TextField {
                            id: confirmInput
                            objectName: "vorl.account.confirm"
                            Accessible.name: placeholderText
                            width: parent.width
                            anchors.verticalCenter: parent.verticalCenter
                            placeholderText: "再次输入密码"
                            text: screen.view.confirmPassword
                            echoMode: screen.view.showPassword ? TextInput.Normal : TextInput.Password
                            onTextEdited: screen.view.confirmPassword = text
                            onAccepted: screen.view.returnPressed("confirm")
                            onActiveFocusChanged: if (activeFocus) screen.view.noteFocus("confirm")
                            background: null
                            color: screen.inputInk
                            placeholderTextColor: screen.placeholderInk
                            font.pixelSize: 14
                            leftPadding: 0
                        }
                    }
                }
            }

            // loginOptionsRow
            Item { width: 1; height: 11; visible: screen.loginMode }
            Row {
                objectName: "vorl.account.loginOptions"
                visible: screen.loginMode
                anchors.horizontalCenter: parent.horizontalCenter
                width: 420
                spacing: 18
                CheckBox {
                    id: rememberBox
                    palette.windowText: Qt.alpha(Skin.bodyInk, 0.96)
                    objectName: "vorl.account.remember"
                    text: "记住账号"
                    checked: screen.view.rememberAccount
                    onToggled: screen.view.rememberAccount = checked
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    padding: 0
                }
                CheckBox {
                    id: autoBox
                    palette.windowText: Qt.alpha(Skin.bodyInk, 0.96)
                    objectName: "vorl.account.autoLogin"
                    text: "自动登录"
                    checked: screen.view.autoLogin
                    onToggled: screen.view.autoLogin = checked
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    padding: 0
                }
                Item { width: 420 - rememberBox.width - autoBox.width - forgot.width - 54; height: 1 }
                LinkButton {
                    id: forgot
                    objectName: "vorl.account.forgot"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "忘记密码？"
                    onClicked: screen.view.switchMode("reset")
                }
            }

            // legalConsentRow
            Item { width: 1; height: 11; visible: screen.registerMode }
            Row {
                objectName: "vorl.account.consent"
                visible: screen.registerMode
                anchors.horizontalCenter: parent.horizontalCenter
                width: 420
                spacing: 7
                CheckBox {
                    objectName: "vorl.account.legalAccepted"
                    Accessible.name: "我已阅读并同意用户协议和隐私政策"
                    checked: screen.view.legalAccepted
                    onToggled: screen.view.legalAccepted = checked
                    padding: 0
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "我已阅读并同意"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: screen.at(Skin.bodyInk, 0.96)
                }
                LinkButton {
                    objectName: "vorl.account.termsLink"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "《用户协议》"
                    pixelSize: 11
                    ink: screen.at(Skin.bodyInk, 0.96)
                    onClicked: screen.view.requestTermsSheet()
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "和"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: screen.at(Skin.bodyInk, 0.96)
                }
                LinkButton {
                    objectName: "vorl.account.privacyLink"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "《隐私政策》"
                    pixelSize: 11
                    ink: screen.at(Skin.bodyInk, 0.96)
                    onClicked: screen.view.requestPrivacySheet()
                }
            }

            // The status line.
            Item { width: 1; height: 10; visible: screen.view.message.length > 0 }
            Row {
                objectName: "vorl.account.status"
                visible: screen.view.message.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: 420
                spacing: 6
                readonly property bool success: screen.view.message.startsWith("✅")
                readonly property color ink: success ? Skin.accentSoft : Skin.warmInk
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: parent.success ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
                    size: 13
                    color: parent.ink
                }
                Text {
                    objectName: "vorl.account.statusText"
                    // Read out as what it is: why the screen is here, or what failed.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: 420 - 19
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.view.message.replace(/✅ /g, "").replace(/❌ /g, "")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: parent.ink
                }
            }

            Item {
                width: 1
                height: screen.view.message.length > 0 ? 11 : screen.loginMode ? 16 : 13
            }
            AbstractButton {
                id: submitButton
                objectName: "vorl.account.submit"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 420
                height: 48
                enabled: screen.view.canSubmit
                text: screen.view.busy ? (screen.loginMode ? "正在登录…" : screen.registerMode ? "正在注册…" : "正在重设…")
                                       : (screen.loginMode ? "登录" : screen.registerMode ? "注册并登录" : "重设密码")
                onClicked: screen.view.submit()
                background: Item {
                    Rectangle {
                        anchors.fill: parent
                        anchors.topMargin: 5
                        anchors.bottomMargin: -5
                        radius: 13
                        visible: screen.view.canSubmit
                        color: screen.at(Skin.shadow, 0.2)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 13
                        color: screen.at(Skin.accent, screen.view.canSubmit ? 1 : 0.42)
                    }
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        BusyIndicator {
                            visible: screen.view.busy
                            running: visible
                            width: 18
                            height: 18
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: submitButton.text
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: Skin.onAccentInk
                        }
                    }
                }
            }

            Item { width: 1; height: 17 }
            LinkButton {
                objectName: "vorl.account.backToPasswordLogin"
                visible: !screen.loginMode
                anchors.horizontalCenter: parent.horizontalCenter
                text: "返回邮箱密码登录"
                onClicked: screen.view.switchMode("login")
            }
            Row {
                visible: screen.loginMode
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 5
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "还没有账号？"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: screen.secondaryInk
                }
                LinkButton {
                    objectName: "vorl.account.register"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "立即注册"
                    onClicked: screen.view.switchMode("register")
                }
            }

            Item { width: 1; height: 24 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.loginMode ? "邮箱密码安全登录" : "邮箱验证码仅用于验证账号归属"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: screen.at(Skin.titleInk, 0.68)
            }
            Item { width: 1; height: 38 }
        }
    }

    // The back bar of registration and reset.
    LinkButton {
        objectName: "vorl.account.back-to-login"
        visible: !screen.loginMode
        x: 26
        y: 22
        symbol: "chevron.left"
        text: "返回登录"
        pixelSize: 13
        enabled: !screen.view.busy
        onClicked: screen.view.switchMode("login")
    }

    component FormRow: Item {
        id: formRow
        property string icon
        default property alias content: line.data
        width: 420
        height: visible ? 52 : 0
        Symbol {
            x: 16
            width: 20
            anchors.verticalCenter: parent.verticalCenter
            name: formRow.icon
            size: 15
            color: Qt.rgba(Skin.bodyInk.r, Skin.bodyInk.g, Skin.bodyInk.b, Skin.bodyInk.a * (Skin.dark ? 0.86 : 0.84) * 0.78)
        }
        Row {
            id: line
            x: 16 + 20 + 11
            width: formRow.width - x - 16
            height: parent.height
            spacing: 11
        }
    }

    component Divider: Rectangle {
        x: 16
        width: 420 - 16
        height: visible ? 1 : 0
        color: Qt.rgba(Skin.hairline.r, Skin.hairline.g, Skin.hairline.b, Skin.hairline.a * 0.48)
    }

    component LinkButton: AbstractButton {
        id: link
        // The business skin's accent reads below 4.5:1 on its light page:
        // its links take the deeper blue.
        property color ink: Skin.business ? Skin.deepAccent : Skin.accent
        property real pixelSize: 12.5
        property string symbol: ""
        opacity: enabled ? 1 : 0.5
        padding: 0
        contentItem: Row {
            spacing: 4
            Symbol {
                visible: link.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: link.symbol
                size: link.pixelSize
                color: link.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                height: Math.max(20, implicitHeight)
                verticalAlignment: Text.AlignVCenter
                text: link.text
                font.pixelSize: link.pixelSize
                font.weight: Font.DemiBold
                color: link.ink
            }
        }
    }
}
