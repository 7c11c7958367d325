/*
 * Connects the glossary editor's QML to the shared glossary and the session. Additions go through
 * the session, while removals and clearing go to the glossary directly; its entriesChanged signal
 * then refreshes both the list and the counts. Both objects are held by guarded pointers, so the
 * sheet shows empty values and ignores these commands once they are gone.
 */
#include "ui/main_window/glossary_editor_sheet.h"

#include "session/project_session.h"
#include "stores/remote/app_glossary.h"

namespace vorlane {

GlossaryTermList::GlossaryTermList(AppGlossary& glossary, QObject* parent)
    : QAbstractListModel(parent), glossary_(&glossary) {
  // Any change resets the whole model, so views discard their rows and ask for them again; no
  // row-level changes are reported.
  connect(&glossary, &AppGlossary::entriesChanged, this, [this] {
    beginResetModel();
    endResetModel();
  });
}

int GlossaryTermList::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || glossary_ == nullptr) return 0;
  return int(glossary_->entries().size());
}

QVariant GlossaryTermList::data(const QModelIndex& index, int role) const {
  // The row check also protects the unsigned subtraction below from wrapping. With 3 entries, row
  // 0 reads index 2 and row 2 reads index 0.
  if (glossary_ == nullptr || !index.isValid() || index.row() >= rowCount()) return {};
  const auto& entries = glossary_->entries();
  // Newest first: the stored list keeps the order terms were added in.
  const GlossaryStore::Entry& entry = entries[entries.size() - 1 - std::size_t(index.row())];
  if (role == TermRole || role == Qt::DisplayRole) return entry.term;
  if (role == LearnedRole) return entry.source == GlossaryStore::Source::learned;
  return {};
}

QHash<int, QByteArray> GlossaryTermList::roleNames() const {
  // QML delegates bind to these names, so renaming one breaks them without a compile error.
  return {{TermRole, "term"}, {LearnedRole, "learned"}};
}

// terms_ connects to entriesChanged while it is being constructed, before the body does, so the
// list has already reset when the sheet announces its new counts.
GlossaryEditorSheet::GlossaryEditorSheet(ProjectSession& session, AppGlossary& glossary, std::function<void()> beep,
                                         QObject* parent)
    : QObject(parent), session_(&session), glossary_(&glossary), beep_(std::move(beep)), terms_(glossary) {
  connect(&glossary, &AppGlossary::entriesChanged, this, &GlossaryEditorSheet::entriesChanged);
  connect(&glossary, &AppGlossary::syncErrorChanged, this, &GlossaryEditorSheet::syncWarningChanged);
}

void GlossaryEditorSheet::setDraft(const QString& draft) {
  if (draft_ == draft) return;
  draft_ = draft;
  Q_EMIT draftChanged();
}

int GlossaryEditorSheet::entryCount() const { return glossary_ != nullptr ? int(glossary_->entries().size()) : 0; }

QString GlossaryEditorSheet::countTitle() const {
  return QStringLiteral("已收录 %1 个词").arg(entryCount());
}

int GlossaryEditorSheet::learnedCount() const {
  if (glossary_ == nullptr) return 0;
  int count = 0;
  for (const GlossaryStore::Entry& entry : glossary_->entries())
    if (entry.source == GlossaryStore::Source::learned) ++count;
  return count;
}

QString GlossaryEditorSheet::clearTitle() const {
  const int learned = learnedCount();
  return learned > 0 ? QStringLiteral("清除自动收录的 %1 个词").arg(learned) : QString();
}

QString GlossaryEditorSheet::syncWarning() const {
  if (glossary_ == nullptr || glossary_->syncError().isEmpty()) return {};
  return QStringLiteral("同步失败，修改已保存在本机，稍后会自动重试：") + glossary_->syncError();
}

void GlossaryEditorSheet::appear() {
  // Fetches when the sheet opens, so changes made elsewhere can show up while it is in use.
  if (glossary_ != nullptr) glossary_->syncNow();
}

void GlossaryEditorSheet::addDraftTerms() {
  if (session_ == nullptr) return;
  // A positive result means that something was added. The draft is then emptied and an earlier
  // refusal withdrawn, even if some of its lines were not accepted.
  if (session_->learnGlossaryTerm(draft_, GlossaryStore::Source::manual) > 0) {
    setDraft(QString());
    if (!validationMessage_.isEmpty()) {
      validationMessage_.clear();
      Q_EMIT validationMessageChanged();
    }
    return;
  }
  // The limit only fills in the text here; learnGlossaryTerm() decides what is accepted. The
  // message stays while the draft is edited and goes with the next successful add.
  validationMessage_ = QStringLiteral("这些词已在词库中，或超过 %1 个字").arg(maxTermCharacters);
  Q_EMIT validationMessageChanged();
  if (beep_) beep_();
}

void GlossaryEditorSheet::removeTerm(const QString& term) {
  if (glossary_ == nullptr) return;
  // The store is changed first and published afterwards, so listeners read the list without the
  // term.
  glossary_->store().remove({term});
  glossary_->publishChanges();
}

void GlossaryEditorSheet::clearLearned() {
  if (glossary_ != nullptr) glossary_->clearLearned();
}

void GlossaryEditorSheet::dismiss() {
  // Goes from true to false once and never back; a new sheet is made for the next opening. The
  // owner reacts to the signal, possibly by disposing of this object, so nothing may follow the
  // emit.
  if (!presented_) return;
  presented_ = false;
  Q_EMIT presentedChanged();
}

}  // namespace vorlane
