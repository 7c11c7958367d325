/*
 * Holds the form's fields and sends them once as a request on a worker thread. submit copies the
 * fields, marks the form busy and returns; the outcome comes back later on this object's thread as
 * either a ticket number or an error message. Each change is announced through the one signal,
 * from which bindings also recompute canSubmit and signedIn.
 */
#include "ui/account/feedback_view.h"

#include "core/info_dictionary.h"
#include "core/notification_center.h"
#include "platform/transform/characters.h"
#include "service/account_client.h"
#include "service/account_session.h"
#include "ui/account/account_access_view.h"
#include "ui/account/account_request.h"

#include <QSysInfo>
#include <QVariantMap>

namespace vorlane {

FeedbackView::FeedbackView(QObject* parent) : QObject(parent) {
  // Only a starting value: it can be edited, and a later change of session does not overwrite it.
  if (const std::optional<AccountSession::Stored> session = AccountSession::current()) contact_ = session->email;
  // A 401 elsewhere clears the session: the sign-in note follows.
  connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name, const QVariant&) {
    if (name == AccountClient::accountChanged) Q_EMIT changed();
  });
}

QVariantList FeedbackView::categories() {
  // The first text is the value sent with the feedback, the second the label shown. The form's
  // initial category, "recognition", has to stay among the values.
  static const std::pair<const char*, const char*> list[] = {
      {"installation", "安装与更新"}, {"model", "识别资源"},  {"recognition", "识别效果"},
      {"translation", "校对与翻译"},  {"export", "导出"},     {"account", "账号与登录"},
      {"suggestion", "产品建议"},     {"other", "其他"},
  };
  QVariantList result;
  for (const auto& [value, label] : list)
    result.append(QVariantMap{{QStringLiteral("value"), QString::fromUtf8(value)},
                              {QStringLiteral("label"), QString::fromUtf8(label)}});
  return result;
}

// Looked up in the stored session on each call, so nothing here notices a change by itself; the
// signal has to be emitted for bindings to follow.
bool FeedbackView::signedIn() const { return AccountSession::current().has_value(); }

bool FeedbackView::canSubmit() const {
  // Surrounding blanks do not count: "  abcd  " trims to 4 characters and is refused, "abcde" has
  // 5 and passes. A running request blocks a second one.
  return signedIn() && characterCount(description_.trimmed()) >= 5 && !busy_;
}

void FeedbackView::setCategory(const QString& category) {
  if (category_ == category) return;
  category_ = category;
  Q_EMIT changed();
}

void FeedbackView::setDescription(const QString& description) {
  // Stops a text field bound both ways from answering its own change with another signal.
  if (description_ == description) return;
  description_ = description;
  Q_EMIT changed();
}

void FeedbackView::setContact(const QString& contact) {
  if (contact_ == contact) return;
  contact_ = contact;
  Q_EMIT changed();
}

void FeedbackView::setIncludeDiagnostics(bool include) {
  if (includeDiagnostics_ == include) return;
  includeDiagnostics_ = include;
  Q_EMIT changed();
}

QString FeedbackView::diagnosticsText() {
  const QString dash = QStringLiteral("\u2014");
  // A missing entry shows as a dash, so with neither present the first line reads "App — (—)".
  const QString version = InfoDictionary::value(QStringLiteral("CFBundleShortVersionString")).value_or(dash);
  const QString build = InfoDictionary::value(QStringLiteral("CFBundleVersion")).value_or(dash);
  return QStringLiteral("App ") + version + QStringLiteral(" (") + build + QStringLiteral(")\n") +
         QSysInfo::prettyProductName() + QStringLiteral("\nArchitecture: ") + AccountClient::runtimeArchitecture();
}

void FeedbackView::submit() {
  // Checked again here because QML can call submit directly, whatever the button shows.
  if (!canSubmit()) return;
  busy_ = true;
  message_.clear();
  Q_EMIT changed();
  // Copies made on this thread: the work below runs on another one and must not touch members,
  // which the user may be editing or which may be gone with the form.
  const QString category = category_;
  const QString description = description_.trimmed();
  const QString contact = contact_.trimmed();
  const QString diagnostics = includeDiagnostics_ ? diagnosticsText() : QString();
  runAccountRequest<QString>(
      this,
      [category, description, contact, diagnostics] {
        return AccountClient::submitFeedback(category, description, contact, QString(), QString(), diagnostics);
      },
      [this](const RequestOutcome<QString>& outcome) {
        // runAccountRequest drops the reply once the form is destroyed, so the captured pointer is
        // not used after its end. The flag is cleared on success and failure alike, or the form
        // would stay locked.
        busy_ = false;
        if (outcome.value) ticketNo_ = *outcome.value;
        else message_ = AccountAccessView::describeError(outcome.error);
        Q_EMIT changed();
      });
}

}  // namespace vorlane
