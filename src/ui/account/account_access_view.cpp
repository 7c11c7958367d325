/*
 * Holds the state behind the login, registration and password reset forms and runs their requests.
 * For registration and reset the path is fixed: loadCaptcha brings a puzzle, the recorded drag is
 * verified for a ticket, the ticket buys an emailed code, and the code lets submit through.
 * Requests work on copies of the input, and their callbacks first check that the form still shows
 * what was asked for. busy_ and captchaLoading_ hold back overlapping actions, so each callback
 * has to release the one its request took. Nearly all state is announced through the single
 * changed() signal.
 */
#include "ui/account/account_access_view.h"

#include "core/user_defaults.h"
#include "platform/text/font_catalogue.h"
#include "platform/transform/characters.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "service/http_client_session.h"
#include "ui/account/account_request.h"
#include "ui/account/support_sheet.h"

#include <QChar>

#include <cmath>

namespace vorlane {

namespace {

using Mode = AccountAccessView::Mode;
using Field = AccountAccessView::Field;

const QString kNetworkFailure = QStringLiteral("网络连接失败，请检查网络后重试");
const QString kFailure = QStringLiteral("❌ ");

// Both address inputs stand for the same field, as only one of them belongs to a mode;
// focusedFieldName picks the right name on the way back. An unknown name gives no field.
std::optional<Field> fieldFromName(const QString& name) {
  if (name == QLatin1String("email") || name == QLatin1String("localPart")) return Field::email;
  if (name == QLatin1String("password")) return Field::password;
  if (name == QLatin1String("code")) return Field::code;
  if (name == QLatin1String("confirm")) return Field::confirm;
  return std::nullopt;
}

// The service's message when the address is registered already (HTTP 409).
std::optional<QString> alreadyRegistered(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AccountClient::ClientError& e) {
    if (e.errorCase() == AccountClient::ClientError::Case::http && e.status() == 409) return e.errorDescription();
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

const QStringList& AccountAccessView::builtInEmailDomains() {
  static const QStringList domains = {
      QStringLiteral("qq.com"),        QStringLiteral("163.com"),      QStringLiteral("126.com"),
      QStringLiteral("gmail.com"),     QStringLiteral("outlook.com"),  QStringLiteral("hotmail.com"),
      QStringLiteral("foxmail.com"),   QStringLiteral("sina.com"),     QStringLiteral("sohu.com"),
      QStringLiteral("yeah.net"),      QStringLiteral("icloud.com"),   QStringLiteral("me.com"),
      QStringLiteral("yahoo.com"),     QStringLiteral("live.com"),     QStringLiteral("msn.com"),
      QStringLiteral("aliyun.com"),    QStringLiteral("139.com"),      QStringLiteral("189.cn"),
      QStringLiteral("wo.cn"),         QStringLiteral("tom.com"),      QStringLiteral("21cn.com"),
      QStringLiteral("vip.qq.com"),    QStringLiteral("vip.163.com"),  QStringLiteral("sina.cn"),
      QStringLiteral("protonmail.com"), QStringLiteral("proton.me"),   QStringLiteral("yandex.com"),
      QStringLiteral("mail.com"),      QStringLiteral("gmx.com"),      QStringLiteral("zoho.com"),
  };
  return domains;
}

QString AccountAccessView::modeName(Mode mode) {
  switch (mode) {
    case Mode::login: return QStringLiteral("login");
    case Mode::registration: return QStringLiteral("register");
    case Mode::reset: return QStringLiteral("reset");
  }
  return {};
}

// Login would also get the reset purpose, but loadCaptcha returns early in that mode.
QString AccountAccessView::captchaPurpose(Mode mode) {
  return mode == Mode::registration ? QStringLiteral("register") : QStringLiteral("password-reset");
}

// Works on whole code points, not UTF-16 units, and drops everything that is not a number before
// cutting: "12 34-567" gives "123456".
QString AccountAccessView::filteredCode(const QString& text) {
  QString digits;
  forEachScalar(text, [&](char32_t scalar) {
    if (QChar::isNumber(scalar)) digits.append(QString::fromUcs4(&scalar, 1));
  });
  return leadingCharacters(digits, 6);
}

QString AccountAccessView::describeError(const std::exception_ptr& error) {
  // The failure and up to three causes nested in it: a transport failure at
  // any of those levels is the network's fault.
  std::exception_ptr level = error;
  // Each round rethrows one level to learn its type. A cause nested in it becomes the next level;
  // without one, next stays null and the loop ends.
  for (int depth = 0; depth < 4 && level; ++depth) {
    std::exception_ptr next;
    try {
      std::rethrow_exception(level);
    } catch (const TransportError&) {
      return kNetworkFailure;
    } catch (const std::exception& e) {
      try {
        std::rethrow_if_nested(e);
      } catch (...) {
        next = std::current_exception();
      }
    } catch (...) {
    }
    level = next;
  }
  // No transport failure was found, so the text comes from the outermost error, not from its
  // causes.
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return e.message().isEmpty() ? QString::fromUtf8(e.what()) : e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("请求失败");
}

AccountAccessView::AccountAccessView(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(dependencies) {
  UserDefaults& defaults = dependencies_.defaults ? *dependencies_.defaults : UserDefaults::standard();
  rememberAccount_ = defaults.boolValue(QString::fromLatin1(AccountController::rememberAccountKey)).value_or(false);
  autoLogin_ = defaults.boolValue(QString::fromLatin1(AccountController::autoLoginKey)).value_or(false);
  // The stored address is read only if the user asked to be remembered; otherwise the field starts
  // empty.
  if (rememberAccount_)
    email_ = defaults.string(QString::fromLatin1(AccountController::rememberedEmailKey)).value_or(QString());
  registrationEmailDomains_ = builtInEmailDomains();
  registrationEmailDomain_ = registrationEmailDomains_.first();
}

// The pending tick captures this object, so it must not fire afterwards.
AccountAccessView::~AccountAccessView() { countdown_.cancel(); }

Scheduler& AccountAccessView::scheduler() const {
  return dependencies_.scheduler ? *dependencies_.scheduler : Scheduler::main();
}

std::chrono::milliseconds AccountAccessView::now() const { return scheduler().clock().monotonic(); }

QString AccountAccessView::focusedFieldName() const {
  if (!focusedField_) return {};
  switch (*focusedField_) {
    case Field::email: return mode_ == Mode::registration ? QStringLiteral("localPart") : QStringLiteral("email");
    case Field::password: return QStringLiteral("password");
    case Field::code: return QStringLiteral("code");
    case Field::confirm: return QStringLiteral("confirm");
  }
  return {};
}

// Emits nothing, unlike showFailure, so the new text is announced only with the next changed().
void AccountAccessView::setMessage(const QString& message) { message_ = message; }

void AccountAccessView::showFailure(const QString& text) {
  if (text.isEmpty()) return;
  message_ = kFailure + text;
  Q_EMIT changed();
}

void AccountAccessView::setFocus(std::optional<Field> field) {
  focusedField_ = field;
  // Counts every request, so asking again for the field that already has the focus still shows up
  // as a change.
  ++focusRequest_;
  Q_EMIT focusedFieldChanged();
}

void AccountAccessView::setBusy(bool busy) { busy_ = busy; }

// Takes in where the focus already is. It leaves focusRequest_ alone, so a report from the input
// is not mistaken for a new request to move there.
void AccountAccessView::noteFocus(const QString& field) {
  const std::optional<Field> parsed = fieldFromName(field);
  if (parsed == focusedField_) return;
  focusedField_ = parsed;
  Q_EMIT focusedFieldChanged();
}

// Generates setters that emit only on a real change, which stops an input bound in both directions
// from triggering itself endlessly.
#define VORL_SETTER(name, member)               \
  void AccountAccessView::name(const QString& value) { \
    if (member == value) return;                \
    member = value;                             \
    Q_EMIT changed();                           \
  }
VORL_SETTER(setEmail, email_)
VORL_SETTER(setRegistrationEmailLocalPart, registrationEmailLocalPart_)
VORL_SETTER(setRegistrationEmailDomain, registrationEmailDomain_)
VORL_SETTER(setPassword, password_)
VORL_SETTER(setConfirmPassword, confirmPassword_)
#undef VORL_SETTER

void AccountAccessView::setCode(const QString& code) {
  // Only a changed result is written, so the filter never runs on its own write.
  const QString filtered = filteredCode(code);
  // With "123456" stored and a seventh digit typed, the filtered text equals the stored one but
  // the input shows seven digits. The signal makes it read the property again.
  if (filtered == code_) {
    if (filtered != code) Q_EMIT changed();  // the input shows the filtered text again
    return;
  }
  code_ = filtered;
  Q_EMIT changed();
}

// The same guard for the switches, which take a bool by value.
#define VORL_FLAG_SETTER(name, member) \
  void AccountAccessView::name(bool value) { \
    if (member == value) return;       \
    member = value;                    \
    Q_EMIT changed();                  \
  }
VORL_FLAG_SETTER(setShowPassword, showPassword_)
VORL_FLAG_SETTER(setRememberAccount, rememberAccount_)
VORL_FLAG_SETTER(setAutoLogin, autoLogin_)
VORL_FLAG_SETTER(setLegalAccepted, legalAccepted_)
#undef VORL_FLAG_SETTER

QString AccountAccessView::resolvedEmail() const {
  if (mode_ == Mode::registration) return registrationEmailLocalPart_.trimmed() + u'@' + registrationEmailDomain_;
  return email_.trimmed();
}

bool AccountAccessView::isEmailValid() const {
  if (mode_ == Mode::registration) {
    const QString local = registrationEmailLocalPart_.trimmed();
    // An @ in the local part is refused because resolvedEmail adds its own.
    return !local.isEmpty() && !local.contains(u'@') && !registrationEmailDomain_.isEmpty();
  }
  // A loose test for an @ and a dot anywhere; the service has the last word on the address.
  const QString address = email_.trimmed();
  return address.contains(u'@') && address.contains(u'.');
}

bool AccountAccessView::canSubmit() const {
  if (busy_ || !isEmailValid()) return false;
  // Counts characters as the user sees them, not UTF-16 units. Lengths of 8 and 128 are both
  // accepted.
  const int length = characterCount(password_);
  if (length < 8 || length > 128) return false;
  if (mode_ == Mode::login) return true;
  // Registration and reset need a code sent for this form, all six of its characters and a
  // matching repetition. Only registration also asks for the accepted terms.
  if (!codeSent_ || characterCount(code_) != 6 || password_ != confirmPassword_) return false;
  return mode_ == Mode::reset || legalAccepted_;
}

bool AccountAccessView::canRequestCode() const {
  // The ticket comes from a solved puzzle and is cleared once a code is sent, so each further code
  // needs a new puzzle.
  return mode_ != Mode::login && isEmailValid() && !captchaTicket_.isEmpty() && !busy_ && !captchaLoading_ &&
         resendSeconds_ == 0;
}

bool AccountAccessView::sliderEnabled() const {
  // A ticket means the puzzle is solved and an empty ID that there is none to solve. In both cases
  // the slider rests, as it does while a sent code's countdown runs.
  return !busy_ && !captchaLoading_ && !(codeSent_ && resendSeconds_ > 0) && captchaTicket_.isEmpty() &&
         !captchaID_.isEmpty();
}

bool AccountAccessView::refreshEnabled() const {
  return !busy_ && !captchaLoading_ && !(codeSent_ && resendSeconds_ > 0);
}

QString AccountAccessView::codeButtonTitle() const {
  // The remaining seconds take the place of the title, for example "42s".
  if (resendSeconds_ > 0) return QString::number(resendSeconds_) + u's';
  return codeSent_ ? QStringLiteral("重新发送") : QStringLiteral("获取验证码");
}

QString AccountAccessView::productFontFamily() {
  const QString name = QStringLiteral("Kaiti SC");
  return FontCatalogue::aliasFamily(name).value_or(name);
}

// Forgets the ticket and the drag but keeps the puzzle's ID and images; callers that want a new
// puzzle clear those themselves.
void AccountAccessView::clearCaptcha() {
  captchaTicket_.clear();
  captchaOffset_ = 0;
  captchaTrack_.clear();
  captchaDragStartedAt_.reset();
}

// Any other name is ignored and the form stays as it is.
void AccountAccessView::switchMode(const QString& mode) {
  if (mode == QLatin1String("login")) switchMode(Mode::login);
  else if (mode == QLatin1String("register")) switchMode(Mode::registration);
  else if (mode == QLatin1String("reset")) switchMode(Mode::reset);
}

void AccountAccessView::switchMode(Mode mode) {
  // Set before the rest because setFocus listeners and loadCaptcha below depend on the new mode.
  // The typed addresses survive the switch, while passwords, code and puzzle do not.
  mode_ = mode;
  password_.clear();
  confirmPassword_.clear();
  code_.clear();
  codeSent_ = false;
  captchaID_.clear();
  captchaBackground_ = QImage();
  captchaPiece_ = QImage();
  clearCaptcha();
  // Callers that want to show a message after the switch must set it afterwards.
  message_.clear();
  // A countdown tick may still be pending. It finds zero seconds and no sent code, and so does
  // nothing.
  resendSeconds_ = 0;
  showPassword_ = false;
  legalAccepted_ = false;
  Q_EMIT changed();
  setFocus(Field::email);
  if (mode_ != Mode::login) loadCaptcha();
}

void AccountAccessView::changeEmail() {
  if (mode_ == Mode::registration) registrationEmailLocalPart_.clear();
  else email_.clear();
  code_.clear();
  codeSent_ = false;
  message_.clear();
  resendSeconds_ = 0;
  clearCaptcha();
  Q_EMIT changed();
  setFocus(Field::email);
  // Returns without effect in login mode, where there is no puzzle.
  loadCaptcha();
}

// Leaves the signal to the caller, which emits changed() itself or through loadCaptcha or
// endRequest.
void AccountAccessView::fail(const std::exception_ptr& error) { message_ = kFailure + describeError(error); }

void AccountAccessView::loadCaptcha() {
  // One load at a time: a second call while one is under way is dropped, not queued. The message
  // is left alone, so a failure shown just before stays visible while the new puzzle loads.
  if (mode_ == Mode::login || captchaLoading_) return;
  captchaLoading_ = true;
  clearCaptcha();
  captchaID_.clear();
  captchaBackground_ = QImage();
  captchaPiece_ = QImage();
  Q_EMIT changed();
  const QString purpose = captchaPurpose(mode_);
  runAccountRequest<AccountCaptcha>(
      this, [purpose] { return AccountClient::requestCaptcha(purpose); },
      [this, purpose](const RequestOutcome<AccountCaptcha>& outcome) {
        // Released before any of the early returns, since a flag left set would block every later
        // load.
        captchaLoading_ = false;
        // The mode may have changed during the request, and a puzzle is only good for the purpose
        // it was requested for.
        if (mode_ == Mode::login || captchaPurpose(mode_) != purpose) {
          Q_EMIT changed();
          return;
        }
        if (!outcome.value) {
          fail(outcome.error);
          Q_EMIT changed();
          return;
        }
        const AccountCaptcha& captcha = *outcome.value;
        const QImage background = QImage::fromData(captcha.backgroundData);
        const QImage piece = QImage::fromData(captcha.pieceData);
        // Checked before anything is stored, so with an unreadable image the ID stays empty and
        // the slider disabled.
        if (background.isNull() || piece.isNull()) {
          message_ = kFailure + AccountClient::ClientError::badResponse().errorDescription();
          Q_EMIT changed();
          return;
        }
        if (purpose == QLatin1String("register") && !captcha.emailDomains.isEmpty()) {
          registrationEmailDomains_ = captcha.emailDomains;
          // The user's choice is kept if the service's list has it; otherwise the first entry
          // replaces it, so the selected domain is always one of those offered.
          if (!registrationEmailDomains_.contains(registrationEmailDomain_))
            registrationEmailDomain_ = registrationEmailDomains_.first();
        }
        captchaID_ = captcha.id;
        captchaBackground_ = background;
        captchaPiece_ = piece;
        captchaPieceY_ = captcha.pieceY;
        Q_EMIT changed();
      });
}

void AccountAccessView::recordCaptchaDrag(double value) {
  if (busy_ || captchaLoading_ || (codeSent_ && resendSeconds_ > 0)) return;
  const std::chrono::milliseconds at = now();
  // The first movement starts the clock and opens the track at the old offset and time 0; all
  // later times are relative to it.
  if (!captchaDragStartedAt_) {
    captchaDragStartedAt_ = at;
    captchaTrack_ = {{captchaOffset_, 0}};
  }
  captchaOffset_ = static_cast<int>(std::round(value));  // halves away from zero
  const int elapsed = static_cast<int>((at - *captchaDragStartedAt_).count());
  const AccountClient::TrackPoint last = captchaTrack_.empty() ? AccountClient::TrackPoint{} : captchaTrack_.back();
  // A point is kept after 25 ms or a move of 2 units, whichever comes first. From the last point
  // (40, 100), a report of (41, 110) is skipped and (42, 110) is kept. Recording stops at 159
  // points, leaving room for the closing point, 160 in all.
  if (captchaTrack_.size() <= 158 && (elapsed - last.t >= 25 || std::abs(captchaOffset_ - last.x) >= 2))
    captchaTrack_.push_back({captchaOffset_, elapsed});
  Q_EMIT changed();
}

void AccountAccessView::finishCaptchaDrag() {
  if (captchaID_.isEmpty() || !captchaDragStartedAt_) return;
  // Too few points make no usable track. The new puzzle also clears the drag, so the next attempt
  // starts afresh.
  if (captchaTrack_.size() < 4) {
    message_ = QStringLiteral("❌ 请完整拖动滑块后重试");
    Q_EMIT changed();
    loadCaptcha();
    return;
  }
  // At least 1, so that even a drag within one millisecond has a duration.
  const int elapsed = std::max(1, static_cast<int>((now() - *captchaDragStartedAt_).count()));
  std::vector<AccountClient::TrackPoint> track = captchaTrack_;
  // The last moves may have been too small to record, so the final position and time are added
  // unless the track already ends there.
  if (track.back().x != captchaOffset_ || track.back().t != elapsed) track.push_back({captchaOffset_, elapsed});
  busy_ = true;
  Q_EMIT changed();
  verifyCaptcha(captchaID_, captchaPurpose(mode_), captchaOffset_, elapsed, std::move(track));
}

void AccountAccessView::verifyCaptcha(const QString& id, const QString& purpose, int offset, int elapsedMS,
                                      std::vector<AccountClient::TrackPoint> track) {
  runAccountRequest<QString>(
      this,
      [id, purpose, offset, elapsedMS, track] { return AccountClient::verifyCaptcha(id, purpose, offset, elapsedMS, track); },
      [this, id](const RequestOutcome<QString>& outcome) {
        // The puzzle went away meanwhile (another mode, a new address): its
        // answer means nothing now.
        if (captchaID_ == id && outcome.value) {
          captchaTicket_ = *outcome.value;
          // The drag is over: a second finishCaptchaDrag now returns at once instead of verifying
          // the solved puzzle again.
          captchaDragStartedAt_.reset();
          message_ = QStringLiteral("✅ 验证通过，请点击获取验证码");
        } else if (captchaID_ == id) {
          fail(outcome.error);
          loadCaptcha();
        }
        // Runs even when the answer was dropped, because busy_ was set for this request and
        // nothing else would release it.
        endRequest();
      });
}

void AccountAccessView::endRequest() {
  busy_ = false;
  Q_EMIT changed();
}

// Compares with what the request was made for, so an answer for a mode or address the user has
// left does not touch the form.
bool AccountAccessView::stillCurrent(Mode mode, const QString& email) const {
  return mode_ == mode && resolvedEmail() == email;
}

void AccountAccessView::requestCode() {
  if (!canRequestCode()) return;
  busy_ = true;
  message_.clear();
  Q_EMIT changed();
  // Copies for the worker, which must not read members that the user can change meanwhile.
  const Mode mode = mode_;
  const QString email = resolvedEmail();
  const QString ticket = captchaTicket_;
  runAccountRequest<std::optional<QString>>(
      this,
      [mode, email, ticket] {
        return mode == Mode::registration ? AccountClient::requestRegistrationCode(email, ticket)
                                          : AccountClient::requestPasswordResetCode(email, ticket);
      },
      [this, mode, email](const RequestOutcome<std::optional<QString>>& outcome) {
        if (!stillCurrent(mode, email)) return endRequest();
        if (outcome.value) {
          // The ticket is spent with the code. Clearing the ID as well disables the slider until
          // the next puzzle is loaded.
          codeSent_ = true;
          captchaID_.clear();
          captchaTicket_.clear();
          if (const std::optional<QString>& dev = *outcome.value) {
            // When the reply carries the code itself, it passes through the same filter as typed
            // input.
            code_ = filteredCode(*dev);
            message_ = QStringLiteral("✅ 开发环境已自动填入验证码");
          } else if (mode_ == Mode::reset) {
            message_ = QStringLiteral("✅ 若该邮箱已注册，验证码将发送；请检查收件箱和垃圾邮件");
          } else {
            message_ = QStringLiteral("✅ 验证码已发送，请检查邮箱");
          }
          Q_EMIT changed();
          setFocus(Field::code);
          startResendCountdown();
        } else if (const std::optional<QString> text = alreadyRegistered(outcome.error);
                   text && mode_ == Mode::registration) {
          // Clears the message, so the text has to be set after it. The address typed for
          // registration is not copied to the login field. endRequest below announces the message.
          switchMode(Mode::login);
          message_ = kFailure + *text + QStringLiteral("，请直接登录");
          setFocus(Field::password);
        } else {
          fail(outcome.error);
          // A failed request also gets a new puzzle, as loading one discards the ticket just used.
          loadCaptcha();
        }
        endRequest();
      });
}

void AccountAccessView::startResendCountdown() {
  // One countdown per sent code: a newer one replaces a sleeping older one.
  countdown_.cancel();
  resendSeconds_ = resendInterval;
  Q_EMIT changed();
  countdown_ = scheduler().after(std::chrono::seconds(1), [this] { countdownTick(); }, this);
}

// Each tick schedules the next one. From 2 the first tick shows 1 and schedules again; the second
// shows 0 and goes on to the puzzle.
void AccountAccessView::countdownTick() {
  if (resendSeconds_ > 0) {
    --resendSeconds_;
    Q_EMIT changed();
  }
  if (resendSeconds_ > 0) {
    countdown_ = scheduler().after(std::chrono::seconds(1), [this] { countdownTick(); }, this);
    return;
  }
  // Another code needs another ticket, so a puzzle is made ready as soon as resending is allowed.
  // After a change of mode or address no code counts as sent, and nothing is loaded.
  if (mode_ != Mode::login && codeSent_) loadCaptcha();
}

void AccountAccessView::submit() {
  if (!canSubmit()) return;
  busy_ = true;
  message_.clear();
  Q_EMIT changed();
  // The password, code and consent are taken as they were on submission; only mode and address are
  // compared again when the answer comes.
  const Mode mode = mode_;
  const QString email = resolvedEmail();
  const QString password = password_;
  const QString code = code_;
  const bool accepted = legalAccepted_;
  runAccountRequest<void>(
      this,
      [mode, email, password, code, accepted] {
        switch (mode) {
          case Mode::login: AccountClient::login(email, password); break;
          case Mode::registration: AccountClient::registerAccount(email, code, password, accepted); break;
          case Mode::reset: AccountClient::resetPassword(email, code, password); break;
        }
      },
      [this, mode, email](const RequestOutcome<void>& outcome) {
        if (!stillCurrent(mode, email)) return endRequest();
        if (!outcome.succeeded) {
          fail(outcome.error);
          return endRequest();
        }
        if (mode == Mode::reset) {
          // Released here because this branch does not go through endRequest, and before
          // switchMode, whose signal then already shows a usable form.
          busy_ = false;
          switchMode(Mode::login);
          message_ = QStringLiteral("✅ 密码已重置，请登录");
          Q_EMIT changed();
          return;
        }
        // The gate replaces this screen; busy stays until it does.
        const std::optional<AccountSession::Stored> session = AccountSession::current();
        if (dependencies_.account)
          dependencies_.account->applyLogin(session ? session->email : email, rememberAccount_, autoLogin_);
      });
}

void AccountAccessView::returnPressed(const QString& field) {
  if (field == QLatin1String("email")) {
    // Login goes on to the password. In the other modes the puzzle comes next, so the focus is
    // dropped. Return in the code field has no branch and does nothing.
    setFocus(mode_ == Mode::login ? std::optional<Field>(Field::password) : std::nullopt);
  } else if (field == QLatin1String("localPart")) {
    setFocus(std::nullopt);
  } else if (field == QLatin1String("password") || field == QLatin1String("confirm")) {
    // submit checks canSubmit itself, so Return on an incomplete form has no effect.
    submit();
  }
}

void AccountAccessView::requestTermsSheet() { SupportSheet::request(SupportSheet::terms); }
void AccountAccessView::requestPrivacySheet() { SupportSheet::request(SupportSheet::privacy); }

}  // namespace vorlane
