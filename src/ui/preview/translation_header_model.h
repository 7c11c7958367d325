#pragma once

// The two rows at the top of the recognition inspector: the script menu and
// the confirmation of the Chinese text, then the translation options (target
// language, the bilingual switch and the generate button), each control with
// the enabled state, opacity and tooltip of the task's state.

#include "session/project_session.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class TranslationHeaderModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY changed)
  // The workbench that converts, confirms and un-confirms its lines.
  Q_PROPERTY(QObject* workbench READ workbench WRITE setWorkbench NOTIFY changed)
  Q_PROPERTY(bool inspectorIsWide READ inspectorIsWide WRITE setInspectorIsWide NOTIFY changed)
  Q_PROPERTY(QString variantTitle READ variantTitle NOTIFY changed)
  Q_PROPERTY(QStringList variantOptions READ variantOptions CONSTANT)
  Q_PROPERTY(bool chineseConfirmed READ chineseConfirmed NOTIFY changed)
  Q_PROPERTY(QString languageTitle READ languageTitle NOTIFY changed)
  Q_PROPERTY(QStringList languageOptions READ languageOptions CONSTANT)
  Q_PROPERTY(bool languageMenuEnabled READ languageMenuEnabled NOTIFY changed)
  Q_PROPERTY(double languageMenuOpacity READ languageMenuOpacity NOTIFY changed)
  Q_PROPERTY(QString languageMenuTooltip READ languageMenuTooltip NOTIFY changed)
  Q_PROPERTY(bool translationOn READ translationOn NOTIFY changed)
  Q_PROPERTY(bool translationSwitchEnabled READ chineseConfirmed NOTIFY changed)
  Q_PROPERTY(double translationSwitchOpacity READ translationSwitchOpacity NOTIFY changed)
  Q_PROPERTY(QString generateLabel READ generateLabel NOTIFY changed)
  Q_PROPERTY(bool generateEnabled READ generateEnabled NOTIFY changed)
  Q_PROPERTY(QColor labelInk READ labelInk NOTIFY changed)
  Q_PROPERTY(QColor dividerColor READ dividerColor NOTIFY changed)

 public:
  explicit TranslationHeaderModel(QObject* parent = nullptr);

  ProjectSession* session() const { return session_; }
  void setSession(ProjectSession* session);
  QObject* sessionObject() const;
  void setSessionObject(QObject* session);
  QObject* workbench() const { return workbench_; }
  void setWorkbench(QObject* workbench);
  bool inspectorIsWide() const { return inspectorIsWide_; }
  void setInspectorIsWide(bool wide);

  QString variantTitle() const;  // "繁体" for traditional, else "简体"
  QStringList variantOptions() const { return {QStringLiteral("简体中文"), QStringLiteral("繁体中文")}; }
  bool chineseConfirmed() const;
  QString languageTitle() const;
  QStringList languageOptions() const;
  bool languageMenuEnabled() const;
  double languageMenuOpacity() const;
  QString languageMenuTooltip() const;
  bool translationOn() const;
  double translationSwitchOpacity() const { return chineseConfirmed() ? 1 : 0.68; }
  QString generateLabel() const;
  bool generateEnabled() const;
  QColor labelInk() const;
  QColor dividerColor() const;

  Q_INVOKABLE void chooseVariant(const QString& option);
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void unconfirm();
  // A label that names no language does nothing.
  Q_INVOKABLE void chooseLanguage(const QString& label);
  Q_INVOKABLE void setTranslation(bool on);
  Q_INVOKABLE void generate();

 Q_SIGNALS:
  void changed();

 private:
  bool bilingual() const;

  QPointer<ProjectSession> session_;
  QPointer<QObject> workbench_;
  bool inspectorIsWide_ = false;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace vorlane
