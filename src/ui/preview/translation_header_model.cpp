/*
 * Derives the state of the header's controls from the session each time a property is read, and
 * passes the user's choices on. Script and confirmation commands go to the workbench by method
 * name, while language, mode and generation go straight to the session. One signal, changed(),
 * covers every property that can change, so any event makes QML read them all again. Without a
 * session the getters fall back to defaults and the session's actions do nothing.
 */
#include "ui/preview/translation_header_model.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

namespace vorlane {

TranslationHeaderModel::TranslationHeaderModel(QObject* parent) : QObject(parent) {
  // labelInk() and dividerColor() depend on the skin, so a skin change has to reach the bindings
  // as well.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &TranslationHeaderModel::changed);
}

QObject* TranslationHeaderModel::sessionObject() const { return session_.data(); }

void TranslationHeaderModel::setSessionObject(QObject* session) {
  // An object of another type casts to null and so clears the session.
  setSession(qobject_cast<ProjectSession*>(session));
}

void TranslationHeaderModel::setSession(ProjectSession* session) {
  if (session_ == session) return;
  // Drops the old session's connections first; otherwise it would go on triggering changed() after
  // being replaced.
  for (const auto& connection : std::as_const(connections_)) disconnect(connection);
  connections_.clear();
  session_ = session;
  if (session_) {
    // One lambda without parameters serves all these signals, since Qt lets a slot ignore a
    // signal's arguments. A getter that reads further session state needs that state's signal
    // added to the list, or its binding goes stale.
    const auto notify = [this] { Q_EMIT changed(); };
    connections_ = {connect(session_, &ProjectSession::zhVariantChanged, this, notify),
                    connect(session_, &ProjectSession::chineseConfirmedChanged, this, notify),
                    connect(session_, &ProjectSession::targetLanguageChanged, this, notify),
                    connect(session_, &ProjectSession::subtitleModeChanged, this, notify),
                    connect(session_, &ProjectSession::translatingChanged, this, notify),
                    connect(session_, &ProjectSession::translateProgressChanged, this, notify),
                    connect(session_, &ProjectSession::englishChanged, this, notify)};
  }
  Q_EMIT changed();
}

void TranslationHeaderModel::setWorkbench(QObject* workbench) {
  if (workbench_ == workbench) return;
  workbench_ = workbench;
  Q_EMIT changed();
}

void TranslationHeaderModel::setInspectorIsWide(bool wide) {
  if (inspectorIsWide_ == wide) return;
  inspectorIsWide_ = wide;
  Q_EMIT changed();
}

QString TranslationHeaderModel::variantTitle() const {
  return session_ && session_->zhVariant() == PipelineZhVariant::traditional ? QStringLiteral("繁体")
                                                                             : QStringLiteral("简体");
}

bool TranslationHeaderModel::chineseConfirmed() const { return session_ && session_->chineseConfirmed(); }

bool TranslationHeaderModel::bilingual() const {
  return session_ && session_->subtitleMode() == ProjectSession::SubtitleMode::bilingual;
}

QString TranslationHeaderModel::languageTitle() const {
  return session_ ? Translator::displayName(session_->targetLanguage()) : QString();
}

QStringList TranslationHeaderModel::languageOptions() const {
  QStringList labels;
  for (Translator::TargetLanguage language : Translator::allTargetLanguages())
    labels.append(Translator::displayName(language));
  return labels;
}

bool TranslationHeaderModel::languageMenuEnabled() const {
  // The order matters: chineseConfirmed() is false without a session, so session_ is dereferenced
  // only when it is set.
  return chineseConfirmed() && bilingual() && !session_->translating();
}

double TranslationHeaderModel::languageMenuOpacity() const { return chineseConfirmed() && bilingual() ? 1 : 0.42; }

QString TranslationHeaderModel::languageMenuTooltip() const {
  // Confirmation is asked for first because setTranslation() ignores the switch until the Chinese
  // text is confirmed.
  if (!chineseConfirmed()) return QStringLiteral("请先确认中文，再选择译文语言");
  return bilingual() ? QStringLiteral("选择译文语言") : QStringLiteral("打开右侧「翻译」开关后可选择译文语言");
}

bool TranslationHeaderModel::translationOn() const { return bilingual(); }

QString TranslationHeaderModel::generateLabel() const {
  // A running translation wins over the other labels. The last label also stands when there is no
  // session or the mode is not bilingual, where generateEnabled() is false.
  if (session_ && session_->translating()) return QStringLiteral("生成中 ") + session_->translateProgress();
  if (bilingual() && !session_->english()) return QStringLiteral("生成译文");
  return QStringLiteral("重新生成");
}

bool TranslationHeaderModel::generateEnabled() const {
  return session_ && !session_->translating() && chineseConfirmed() && bilingual();
}

QColor TranslationHeaderModel::labelInk() const { return skinLabelInk(0.08, 0.22, 0.17); }

QColor TranslationHeaderModel::dividerColor() const {
  return at(labelInk(), inspectorIsWide_ ? 0.0 : 0.16);
}

void TranslationHeaderModel::chooseVariant(const QString& option) {
  // The method is found by name at run time, so renaming it or changing its parameter in the
  // workbench still compiles, but the call then fails.
  if (workbench_) QMetaObject::invokeMethod(workbench_, "chooseChineseVariant", Q_ARG(QString, option));
}

void TranslationHeaderModel::confirm() {
  if (workbench_) QMetaObject::invokeMethod(workbench_, "confirmChinese");
}

void TranslationHeaderModel::unconfirm() {
  if (workbench_) QMetaObject::invokeMethod(workbench_, "unconfirmChinese");
}

void TranslationHeaderModel::chooseLanguage(const QString& label) {
  if (!session_) return;
  for (Translator::TargetLanguage language : Translator::allTargetLanguages()) {
    // Labels are compared with the same displayName() that languageOptions() lists, so the menu's
    // text can serve as the key.
    if (Translator::displayName(language) != label) continue;
    // The setter's reaction drops translations and exports only on a real change.
    session_->setTargetLanguage(language);
    return;
  }
}

void TranslationHeaderModel::setTranslation(bool on) {
  if (!session_ || !chineseConfirmed()) return;
  if (on)
    session_->enableBilingual(session_->targetLanguage());
  else
    session_->switchToChineseOnly();
}

void TranslationHeaderModel::generate() {
  if (session_ && chineseConfirmed()) session_->translateIfChineseConfirmed();
}

}  // namespace vorlane
