#pragma once

// The recognition glossary's editor sheet: add terms one per line, remove
// single terms, clear the automatically learned ones, and the sync warning.
// Every change goes to the shared glossary at once; the sheet keeps only the
// draft and the last refusal. Main thread only.

#include "stores/remote/glossary_store.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vorlane {

class AppGlossary;
class ProjectSession;

// The glossary's terms newest first, built as rows scroll in.
class GlossaryTermList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the sheet's list")

 public:
  enum Role { TermRole = Qt::UserRole + 1, LearnedRole };
  explicit GlossaryTermList(AppGlossary& glossary, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QPointer<AppGlossary> glossary_;
};

class GlossaryEditorSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the screen that presents it")
  Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY draftChanged)
  Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY validationMessageChanged)
  Q_PROPERTY(QString countTitle READ countTitle NOTIFY entriesChanged)
  Q_PROPERTY(int entryCount READ entryCount NOTIFY entriesChanged)
  Q_PROPERTY(int learnedCount READ learnedCount NOTIFY entriesChanged)
  Q_PROPERTY(QString clearTitle READ clearTitle NOTIFY entriesChanged)
  Q_PROPERTY(QString syncWarning READ syncWarning NOTIFY syncWarningChanged)
  Q_PROPERTY(vorlane::GlossaryTermList* terms READ terms CONSTANT)
  Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)

 public:
  static constexpr int maxTermCharacters = 30;

  // `beep` is the interface's alert sound (a refused add).
  GlossaryEditorSheet(ProjectSession& session, AppGlossary& glossary, std::function<void()> beep,
                      QObject* parent = nullptr);

  QString draft() const { return draft_; }
  void setDraft(const QString& draft);
  bool canAdd() const { return !draft_.trimmed().isEmpty(); }
  QString validationMessage() const { return validationMessage_; }
  QString countTitle() const;
  int entryCount() const;
  int learnedCount() const;
  // Empty when nothing was learned (no clear button).
  QString clearTitle() const;
  // Empty while the last synchronisation did not fail.
  QString syncWarning() const;
  GlossaryTermList* terms() { return &terms_; }
  bool presented() const { return presented_; }

  // The sheet is shown: the editor takes the focus (the view's part) and
  // the glossary is fetched at once.
  Q_INVOKABLE void appear();
  // "添加": the whole draft through the session; a draft that adds nothing
  // keeps the text, shows the refusal and beeps.
  Q_INVOKABLE void addDraftTerms();
  // The row's "−": removes at once, synchronised later.
  Q_INVOKABLE void removeTerm(const QString& term);
  Q_INVOKABLE void clearLearned();
  // "完成".
  Q_INVOKABLE void dismiss();

 Q_SIGNALS:
  void draftChanged();
  void validationMessageChanged();
  void entriesChanged();
  void syncWarningChanged();
  void presentedChanged();

 private:
  QPointer<ProjectSession> session_;
  QPointer<AppGlossary> glossary_;
  std::function<void()> beep_;
  GlossaryTermList terms_;
  QString draft_;
  QString validationMessage_;
  bool presented_ = true;
};

}  // namespace vorlane
