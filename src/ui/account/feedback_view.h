#pragma once

// The feedback form: a signed-in user picks a category, describes the
// problem, may attach basic diagnostics, and gets a ticket number back.
// Nothing of what is typed is logged. Main thread only.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class FeedbackView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the account gate")
  Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
  Q_PROPERTY(QString contact READ contact WRITE setContact NOTIFY changed)
  Q_PROPERTY(bool includeDiagnostics READ includeDiagnostics WRITE setIncludeDiagnostics NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString ticketNo READ ticketNo NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
  // [{value, label}] in display order.
  Q_PROPERTY(QVariantList categories READ categories CONSTANT)
  Q_PROPERTY(QString diagnosticsText READ diagnosticsText CONSTANT)

 public:
  // The contact starts as the stored session's address.
  explicit FeedbackView(QObject* parent = nullptr);

  static QVariantList categories();

  QString category() const { return category_; }
  QString description() const { return description_; }
  QString contact() const { return contact_; }
  bool includeDiagnostics() const { return includeDiagnostics_; }
  bool busy() const { return busy_; }
  QString message() const { return message_; }
  QString ticketNo() const { return ticketNo_; }
  // A login session is stored now.
  bool signedIn() const;
  bool canSubmit() const;

  void setCategory(const QString& category);
  void setDescription(const QString& description);
  void setContact(const QString& contact);
  void setIncludeDiagnostics(bool include);

  // "App <version> (<build>)", the system, "Architecture: <processor>";
  // never anything of the user's media, subtitles or paths.
  static QString diagnosticsText();

  Q_INVOKABLE void submit();
  // The session may come or go while the form is open.
  Q_INVOKABLE void refreshSignedIn() { Q_EMIT changed(); }

 Q_SIGNALS:
  void changed();

 private:
  QString category_ = QStringLiteral("recognition");
  QString description_;
  QString contact_;
  bool includeDiagnostics_ = true;
  bool busy_ = false;
  QString message_;
  QString ticketNo_;
};

}  // namespace vorlane
