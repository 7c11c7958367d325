#pragma once

// The signed-out screen's state and rules: sign in with e-mail and password,
// or register / reset a password through a slider captcha and an e-mail
// code. Every rule, request and the resend countdown live here; the QML form
// lays the rows out and forwards input. Main thread only.

#include "service/account_client.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <vector>

#include "core/scheduler.h"

namespace vorlane {

class AccountController;
class UserDefaults;

class AccountAccessView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString mode READ modeName NOTIFY changed)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString registrationEmailLocalPart READ registrationEmailLocalPart WRITE setRegistrationEmailLocalPart
                 NOTIFY changed)
  Q_PROPERTY(QStringList registrationEmailDomains READ registrationEmailDomains NOTIFY changed)
  Q_PROPERTY(QString registrationEmailDomain READ registrationEmailDomain WRITE setRegistrationEmailDomain NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY changed)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
  Q_PROPERTY(int registrationEmailDomainIndex READ registrationEmailDomainIndex NOTIFY changed)
  // Whether a puzzle's pictures are there to draw (CaptchaImage draws them).
  Q_PROPERTY(bool captchaShown READ captchaShown NOTIFY changed)
  Q_PROPERTY(int captchaPieceY READ captchaPieceY NOTIFY changed)
  Q_PROPERTY(int captchaOffset READ captchaOffset NOTIFY changed)
  Q_PROPERTY(bool captchaSolved READ captchaSolved NOTIFY changed)
  Q_PROPERTY(bool captchaLoading READ captchaLoading NOTIFY changed)
  Q_PROPERTY(bool showPassword READ showPassword WRITE setShowPassword NOTIFY changed)
  Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY changed)
  Q_PROPERTY(bool rememberAccount READ rememberAccount WRITE setRememberAccount NOTIFY changed)
  Q_PROPERTY(bool autoLogin READ autoLogin WRITE setAutoLogin NOTIFY changed)
  Q_PROPERTY(bool legalAccepted READ legalAccepted WRITE setLegalAccepted NOTIFY changed)
  Q_PROPERTY(QString focusedField READ focusedFieldName NOTIFY focusedFieldChanged)
  // Grows each time the model moves the focus, even to the same field.
  Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusedFieldChanged)
  Q_PROPERTY(QString resolvedEmail READ resolvedEmail NOTIFY changed)
  Q_PROPERTY(bool isEmailValid READ isEmailValid NOTIFY changed)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
  Q_PROPERTY(bool canRequestCode READ canRequestCode NOTIFY changed)
  Q_PROPERTY(bool sliderEnabled READ sliderEnabled NOTIFY changed)
  Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY changed)
  Q_PROPERTY(QString codeButtonTitle READ codeButtonTitle NOTIFY changed)
  // The product name's face: "Kaiti SC" through the font aliases.
  Q_PROPERTY(QString productFontFamily READ productFontFamily CONSTANT)

 public:
  // `registration` is the register mode (a reserved word in C++).
  enum class Mode { login, registration, reset };
  enum class Field { email, password, code, confirm };

  // Captcha pixels drawn per point, and the slider's range in captcha pixels.
  static constexpr double captchaScale = 0.6875;
  static constexpr int sliderMaximum = 268;
  static constexpr int resendInterval = 60;

  struct Dependencies {
    AccountController* account = nullptr;  // told of a successful sign-in
    UserDefaults* defaults = nullptr;      // the standard defaults when null
    Scheduler* scheduler = nullptr;        // Scheduler::main() when null; its clock times drags
  };

  // The starting state: login mode, the remembered address and the two
  // toggles read from the defaults now, the built-in domain list.
  explicit AccountAccessView(Dependencies dependencies, QObject* parent = nullptr);
  // With the standard defaults, the main loop and no controller to tell: the
  // idle stand-in a screen shows before the gate gives it its own.
  explicit AccountAccessView(QObject* parent = nullptr) : AccountAccessView(Dependencies{}, parent) {}
  ~AccountAccessView() override;

  // The built-in registration domains (30, the first selected at the start).
  static const QStringList& builtInEmailDomains();
  static QString modeName(Mode mode);
  static QString captchaPurpose(Mode mode);
  // Keeps the number characters in order, then the first six.
  static QString filteredCode(const QString& text);
  // The text shown after "❌ " for a failure.
  static QString describeError(const std::exception_ptr& error);

  Mode mode() const { return mode_; }
  QString modeName() const { return modeName(mode_); }
  QString email() const { return email_; }
  QString registrationEmailLocalPart() const { return registrationEmailLocalPart_; }
  QStringList registrationEmailDomains() const { return registrationEmailDomains_; }
  QString registrationEmailDomain() const { return registrationEmailDomain_; }
  QString password() const { return password_; }
  QString confirmPassword() const { return confirmPassword_; }
  QString code() const { return code_; }
  QString captchaID() const { return captchaID_; }
  QImage captchaBackground() const { return captchaBackground_; }
  QImage captchaPiece() const { return captchaPiece_; }
  bool captchaShown() const { return !captchaBackground_.isNull(); }
  int registrationEmailDomainIndex() const {
    return std::max(0, static_cast<int>(registrationEmailDomains_.indexOf(registrationEmailDomain_)));
  }
  int captchaPieceY() const { return captchaPieceY_; }
  int captchaOffset() const { return captchaOffset_; }
  const std::vector<AccountClient::TrackPoint>& captchaTrack() const { return captchaTrack_; }
  bool dragging() const { return captchaDragStartedAt_.has_value(); }
  QString captchaTicket() const { return captchaTicket_; }
  bool captchaSolved() const { return !captchaTicket_.isEmpty(); }
  bool captchaLoading() const { return captchaLoading_; }
  bool showPassword() const { return showPassword_; }
  bool codeSent() const { return codeSent_; }
  bool busy() const { return busy_; }
  // Empty when there is none.
  QString message() const { return message_; }
  int resendSeconds() const { return resendSeconds_; }
  bool rememberAccount() const { return rememberAccount_; }
  bool autoLogin() const { return autoLogin_; }
  bool legalAccepted() const { return legalAccepted_; }
  std::optional<Field> focusedField() const { return focusedField_; }
  QString focusedFieldName() const;
  int focusRequest() const { return focusRequest_; }

  void setEmail(const QString& email);
  void setRegistrationEmailLocalPart(const QString& localPart);
  void setRegistrationEmailDomain(const QString& domain);
  void setPassword(const QString& password);
  void setConfirmPassword(const QString& password);
  // Through the code filter.
  void setCode(const QString& code);
  void setShowPassword(bool show);
  void setRememberAccount(bool remember);
  void setAutoLogin(bool autoLogin);
  void setLegalAccepted(bool accepted);

  QString resolvedEmail() const;
  bool isEmailValid() const;
  bool canSubmit() const;
  bool canRequestCode() const;
  bool sliderEnabled() const;
  bool refreshEnabled() const;
  // The countdown ("60s" … "1s"), "重新发送" once a code was sent, else "获取验证码".
  QString codeButtonTitle() const;
  static QString productFontFamily();

  void switchMode(Mode mode);
  Q_INVOKABLE void switchMode(const QString& mode);
  Q_INVOKABLE void changeEmail();
  Q_INVOKABLE void loadCaptcha();
  Q_INVOKABLE void recordCaptchaDrag(double value);
  Q_INVOKABLE void finishCaptchaDrag();
  Q_INVOKABLE void requestCode();
  void startResendCountdown();
  Q_INVOKABLE void submit();
  // Return in an input: "email", "localPart", "password", "confirm" or "code".
  Q_INVOKABLE void returnPressed(const QString& field);
  // The input took or gave up focus on its own (a click, Tab).
  Q_INVOKABLE void noteFocus(const QString& field);
  Q_INVOKABLE void requestTermsSheet();
  Q_INVOKABLE void requestPrivacySheet();

  // Shows `text` on the status line as a failure, until the next request.
  void showFailure(const QString& text);

 Q_SIGNALS:
  void changed();
  void focusedFieldChanged();

 private:
  Scheduler& scheduler() const;
  std::chrono::milliseconds now() const;
  void setMessage(const QString& message);
  void setFocus(std::optional<Field> field);
  void setBusy(bool busy);
  void fail(const std::exception_ptr& error);
  // A request's reply is handled: the screen takes input again.
  void endRequest();
  void clearCaptcha();
  void verifyCaptcha(const QString& id, const QString& purpose, int offset, int elapsedMS,
                     std::vector<AccountClient::TrackPoint> track);
  void countdownTick();
  // Whether a result begun in this mode for this address may still apply.
  bool stillCurrent(Mode mode, const QString& email) const;

  Dependencies dependencies_;
  Mode mode_ = Mode::login;
  QString email_;
  QString registrationEmailLocalPart_;
  QStringList registrationEmailDomains_;
  QString registrationEmailDomain_;
  QString password_;
  QString confirmPassword_;
  QString code_;
  QString captchaID_;
  QImage captchaBackground_;
  QImage captchaPiece_;
  int captchaPieceY_ = 0;
  int captchaOffset_ = 0;
  std::optional<std::chrono::milliseconds> captchaDragStartedAt_;
  std::vector<AccountClient::TrackPoint> captchaTrack_;
  QString captchaTicket_;
  bool captchaLoading_ = false;
  bool showPassword_ = false;
  bool codeSent_ = false;
  bool busy_ = false;
  QString message_;
  int resendSeconds_ = 0;
  bool rememberAccount_ = false;
  bool autoLogin_ = false;
  bool legalAccepted_ = false;
  std::optional<Field> focusedField_;
  ScheduledTask countdown_;
  int focusRequest_ = 0;
};

}  // namespace vorlane
