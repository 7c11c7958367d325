/*
 * Runs the state of one subtitle project: its setters, the rules that follow from a change, and
 * the cancelling of its work. State goes through setters that store the value and then signal it;
 * setting the stage or the translating flag also updates the process-wide busy state, and a new
 * resolution or target language additionally discards what no longer fits. Account and glossary
 * notifications arrive through the event loop and make the session read the shared stores again.
 * Running work is reached through cancellation tokens, the two speech engines and a pause gate,
 * which cancelling opens again.
 */
#include "session/project_session.h"

#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "engines/sense_voice_runner.h"
#include "engines/whisper_runner.h"
#include "platform/text/font_catalogue.h"
#include "platform/transform/characters.h"
#include "service/account_client.h"
#include "service/account_session.h"
#include "snapshot/busy_state.h"
#include "stores/remote/app_glossary.h"

#include <algorithm>

namespace vorlane {
namespace {

// Keeps the order of the built-in list and drops what canLoadFont refuses, so the result can be
// empty. It takes the services as an argument because the constructor calls it before the member
// services_ is filled.
std::vector<ProjectSession::SubtitleFontChoice> loadableFonts(const SessionServices& services) {
  std::vector<ProjectSession::SubtitleFontChoice> fonts;
  for (const auto& font : ProjectSession::builtInChineseFonts())
    if (canLoadFont(services, font.fontName)) fonts.push_back(font);
  return fonts;
}

// Without a stored session the result is nullopt, which accountDidChange compares like any token:
// signing in or out therefore counts as a change.
std::optional<QString> storedAccessToken() {
  const auto stored = AccountSession::current();
  if (!stored) return std::nullopt;
  return stored->accessToken;
}

}  // namespace

// The list is built on the first call and lives until the process ends, so the returned reference
// stays valid for callers.
const std::vector<ProjectSession::SubtitleFontChoice>& ProjectSession::builtInChineseFonts() {
  static const std::vector<SubtitleFontChoice> fonts = [] {
    const char* rows[][2] = {
        {"苹方 · 纤细", "PingFangSC-Light"},        {"苹方 · 常规", "PingFangSC-Regular"},
        {"苹方 · 中黑", "PingFangSC-Medium"},       {"苹方 · 粗体", "PingFangSC-Semibold"},
        {"海报黑 · 思源宋", "SourceHanSerifSC-Heavy"}, {"毛笔 · 马善政", "MaShanZheng-Regular"},
        {"可爱 · 站酷快乐", "ZCOOLKuaiLe-Regular"},   {"复古 · 站酷小薇", "ZCOOLXiaoWei-Regular"},
        {"手写 · 龙藏体", "LongCang-Regular"},        {"清秀 · 霞鹜文楷", "LXGW WenKai Lite"},
        {"行书 · 钟齐志莽", "Zhi Mang Xing"},         {"楷书 · 玄冬", "XuandongKaishu"},
        {"楷书 · 月星", "Moon Stars Kai"},            {"圆体 · 寒蝉", "KirakaraMaru"},
        {"创意 · 铁蒺藜", "Tiejili SC"},              {"宋体 · 纤细", "STSongti-SC-Light"},
        {"宋体 · 常规", "STSongti-SC-Regular"},       {"宋体 · 粗体", "STSongti-SC-Bold"},
        {"宋体 · 特粗", "STSongti-SC-Black"},         {"黑体", "STHeitiSC-Medium"},
        {"楷体 · 常规", "STKaitiSC-Regular"},         {"楷体 · 粗体", "STKaitiSC-Bold"},
        {"仿宋", "STFangsong"},                       {"冬青黑体 · 常规", "HiraginoSansGB-W3"},
        {"冬青黑体 · 粗体", "HiraginoSansGB-W6"},
    };
    std::vector<SubtitleFontChoice> list;
    // The literals are UTF-8, hence fromUtf8. The first column is the Chinese label, the second
    // the name used to find the font, so a label can be reworded without affecting the lookup.
    for (const auto& row : rows) list.push_back({QString::fromUtf8(row[0]), QString::fromUtf8(row[1])});
    return list;
  }();
  return fonts;
}

// The range check has to come before the cast, because static_cast would accept a number that
// names no phase. Raw 2 gives a phase, while 3 and -1 give nullopt. A further phase needs the
// upper bound raised too.
std::optional<ProjectSession::ProcessingPhase> ProjectSession::processingPhaseFromRaw(int raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<ProcessingPhase>(raw);
}

// These texts double as identifiers: dialectOutputFromRaw compares against them, so rewording one
// makes text written with the old wording unreadable.
QString ProjectSession::rawValue(DialectOutput value) {
  return value == DialectOutput::preserve ? QStringLiteral("不转换") : QStringLiteral("粤语转普通话");
}

// Inverts rawValue by trying both values, so the texts are spelled out in one place. The match is
// exact; other text, including an empty string, gives nullopt, and the caller picks the fallback.
std::optional<ProjectSession::DialectOutput> ProjectSession::dialectOutputFromRaw(const QString& raw) {
  for (DialectOutput value : {DialectOutput::preserve, DialectOutput::mandarin})
    if (rawValue(value) == raw) return value;
  return std::nullopt;
}

// The initialisers copy createdAt and read services before the last two move from those
// parameters. Keep updatedAt and chineseFonts ahead of createdAt_ and services_, in the class as
// well, since members are initialised in the order of their declaration.
ProjectSession::ProjectSession(QUuid id, QDateTime createdAt, TranslatorFactory makeTranslator,
                               SessionServices services, QObject* parent)
    : QObject(parent),
      updatedAt(createdAt),
      makeTranslator(std::move(makeTranslator)),
      accountAccessToken(storedAccessToken()),
      runGeneration(QUuid::createUuid()),
      pauseGate(std::make_shared<ProcessingPauseGate>()),
      chineseFonts(loadableFonts(services)),
      id_(id),
      createdAt_(std::move(createdAt)),
      services_(std::move(services)) {
  // The fields are written directly because nobody can be connected to the signals yet. Reading
  // the glossary needs services_, which may name a glossary other than the shared one.
  glossary_ = applicationGlossaryText();
  subtitleMode_ = SubtitleMode::chinese;
  stage_ = Stage::idle;
  updateBusyState();
  // Queued, with the session as context: a handler never outlives it.
  connect(
      &NotificationCenter::shared(), &NotificationCenter::posted, this,
      [this](const QString& name, const QVariant&) {
        // The notification's value is ignored. Delivery is queued, so the handlers read the
        // stores' present state, and several posts in a row end in the same result.
        if (name == AccountClient::accountChanged) accountDidChange();
        else if (name == AppGlossary::glossaryChanged) glossaryDidChange();
      },
      Qt::QueuedConnection);
}

// The busy state is shared by the process and keyed by id_, so the entry has to be withdrawn here
// or it would go on reporting work for a session that is gone.
ProjectSession::~ProjectSession() {
  abandonWork();
  BusyState::shared().setWork(id_, std::nullopt);
}

// Meant for the end of the session: it emits no signals and leaves the stage alone, unlike
// cancel(). The gate opens last, so work held there goes on with its token already cancelled.
void ProjectSession::abandonWork() {
  for (const std::shared_ptr<CancellationToken>* task :
       {&runTask, &translationTask, &exportTask, &previewFrameTask, &qualityProgressTask})
    if (*task) (*task)->cancel();
  if (whisper) whisper->cancel();
  if (senseVoice) senseVoice->cancel();
  pauseGate->resume();
}

// Local preview needs no account, so nullopt is returned just when there is neither preview nor a
// stored session. In preview the session is still handed over if there is one.
std::optional<Translator> ProjectSession::makeDefaultTranslator() {
  const bool preview = Translator::localPreviewEnabled();
  auto stored = AccountSession::current();
  if (!preview && !stored) return std::nullopt;
  return Translator(preview, false, std::move(stored));
}

// One kind of work is reported at a time, the first match winning: processing, then export, then
// translation. A video export during a translation shows as videoExport, and no match clears the
// entry. Changing exportTask does not trigger this by itself, so code that sets or clears it has
// to call this method.
void ProjectSession::updateBusyState() {
  using Work = BusyState::Work;
  std::optional<Work> work;
  if (stage_ == Stage::processing) work = Work::subtitles;
  else if (exportTask) work = exportsVideo_ ? Work::videoExport : Work::subtitleExport;
  else if (translating_) work = Work::translation;
  BusyState::shared().setWork(id_, work);
}

// The media's own width takes precedence over the chosen resolution when it is known. The size of
// the Chinese text counts too, so the same width gives a different budget after a style change.
LineMetrics::Budget ProjectSession::lineBudget() const {
  const int width = mediaInfo && mediaInfo->width ? *mediaInfo->width : resolution_.width();
  return LineMetrics::charBudget(width, style_.zhSize);
}

// Caps the hard limit at 22 and keeps the target between 5 and 18. A budget of target 20 and hard
// limit 30 becomes 18 and 22; target 3 with hard limit 12 becomes 5 and 12.
LineMetrics::Budget ProjectSession::narrowedForRecut(LineMetrics::Budget budget) {
  const int hardMax = std::min(budget.hardMax, 22);
  return {std::min(std::max(std::min(budget.target, hardMax), 5), 18), hardMax};
}

bool ProjectSession::isStylingSelection() const {
  return styleScope_ == StyleScope::selected && !styleSelection_.empty();
}

// A selected overlay style takes the place of the line selection, so the answer is then false, as
// it is without a draft.
bool ProjectSession::selectionHasStyleOverride() const {
  if (selectedOverlayStyle_ || !reviewDraftItems_) return false;
  const auto& drafts = *reviewDraftItems_;
  for (const int index : styleSelection_) {
    if (index < 0 || index >= static_cast<int>(drafts.size())) continue;
    if (drafts[index].styleOverride) return true;
  }
  return false;
}

void ProjectSession::cancel(bool keepDone) {
  // Renewed before anything is cancelled, so code that compares the generation already sees the
  // run as superseded when the signals and cancellations below reach it.
  runGeneration = QUuid::createUuid();
  setIsPaused(false);
  if (qualityProgressTask) qualityProgressTask->cancel();
  qualityProgressTask.reset();
  // Reopened from the event loop; nothing waits for it.
  QMetaObject::invokeMethod(this, [gate = pauseGate] { gate->resume(); }, Qt::QueuedConnection);
  // The queued reopening of the gate runs after this method has returned to the event loop, so a
  // run held at the gate finds its token cancelled when it continues.
  if (runTask) runTask->cancel();
  stopTranslation();
  // The token is cancelled but not cleared, so updateBusyState keeps counting the export as work
  // until exportTask is reset.
  if (exportTask) exportTask->cancel();
  if (whisper) whisper->cancel();
  if (senseVoice) senseVoice->cancel();
  // A finished project keeps its done stage and thus its results when just the surrounding work
  // has to stop, as on a change of account.
  if (keepDone && stage_ == Stage::done) return;
  setStage(Stage::idle);
  updateBusyState();
}

// Besides setting the mode, this remembers it as the last choice in the defaults, which
// setSubtitleMode alone does not do. Injected defaults take precedence over the standard ones.
void ProjectSession::chooseSubtitleMode(SubtitleMode mode) {
  setSubtitleMode(mode);
  setStage(Stage::idle);
  updateBusyState();
  UserDefaults& defaults = services_.defaults ? *services_.defaults : UserDefaults::standard();
  defaults.set(QStringLiteral("vorl.lastSubtitleMode"), rawValue(mode));
}

// Returns how many terms the store added and publishes only if there were some. The session's text
// is refreshed even for 0, and the kept inputs of the last run get the same text so that the two
// do not diverge.
int ProjectSession::learnGlossaryTerm(const QString& text, GlossaryStore::Source source) {
  AppGlossary& app = services_.glossary ? *services_.glossary : AppGlossary::shared();
  const int added = app.store().add(text, source);
  if (added > 0) app.publishChanges();
  const QString current = app.store().text();
  setGlossary(current);
  if (lastInputs) lastInputs->glossary = current;
  return added;
}

void ProjectSession::clearExportResults() {
  setExportedURLs({});
  // Moves on before the message is cleared, so a handler of exportSuccessMessageChanged already
  // reads the new generation.
  ++exportSuccessGeneration;
  setExportSuccessMessage(std::nullopt);
}

// The setter signals even when the language stays the same; the comparison here keeps an existing
// translation in that case. After a real change the translation and its sources go, while the
// Chinese lines stay.
void ProjectSession::targetLanguageDidChange(Translator::TargetLanguage previous) {
  if (previous == targetLanguage_) return;
  setEnglish(std::nullopt);
  setReviewDraftTranslationSources(std::nullopt);
  clearExportResults();
}

void ProjectSession::resolutionDidChange(ResolutionChoice previous) {
  if (previous == resolution_) return;
  // A recut applies just to finished, recognised lines; imported subtitles keep the division they
  // came with.
  if (stage_ != Stage::done || importedSubtitleURL_ || items_.empty()) return;
  // Edits under review take precedence over the settled items, so a recut does not throw them
  // away.
  const std::vector<SubtitleItem> base =
      reviewDraftItems_ && !reviewDraftItems_->empty() ? *reviewDraftItems_ : items_;
  if (base.empty()) return;
  const LineMetrics::Budget budget = narrowedForRecut(lineBudget());
  // Mixing a member with a new object makes the conditional yield a temporary copy. Binding it to
  // the const reference keeps it alive until the method returns.
  const RelayoutResegment& resegment = services_.resegment ? services_.resegment : RelayoutResegment(resegmentForRelayout);
  RelayoutCut cut = resegment(base, cachedWords, budget.target, budget.hardMax);
  // Losing text is worse than an unsuitable line length: the lines, review state and translation
  // stay as they are, although the new resolution is already set.
  if (!cut.preservesContent) {
    setErrorMessage(QStringLiteral("调整画幅未能保留全部字幕内容，已保留原字幕"));
    return;
  }
  // An identical cut leaves the translation, the confirmation and the review position untouched.
  if (cut.items != base) {
    const std::vector<SubtitleItem>& lines = cut.items;
    setItems(lines);
    setReviewDraftItems(lines);
    std::vector<int> indices(lines.size());
    // After the recut each draft line is its own source, so three lines give 0, 1, 2; the former
    // indices referred to the old division.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
    setReviewDraftSourceIndices(std::move(indices));
    setReviewDraftTranslationSources(std::nullopt);
    setSemanticSegmentedItems(lines);
    setReviewRevision(reviewRevision_ + 1);
    // The old index may lie beyond the new lines. The longest line is also the most telling one
    // for checking the fit.
    setPreviewIndex(longestItemIndex(lines));
    // The translation is held line by line and no longer matches the new division, and the Chinese
    // text has to be confirmed again in its new form.
    setEnglish(std::nullopt);
    setChineseConfirmed(false);
  }
  // Reached even when the cut changed nothing, because the exported files were made for the
  // previous resolution.
  clearExportResults();
}

// A notification without a new token, such as one for other account details, must not interrupt
// running work, hence the comparison with the token last seen.
void ProjectSession::accountDidChange() {
  const std::optional<QString> token = storedAccessToken();
  if (token == accountAccessToken) return;
  cancel(true);
  accountAccessToken = token;
}

void ProjectSession::glossaryDidChange() {
  const QString text = applicationGlossaryText();
  setGlossary(text);
  if (lastInputs) lastInputs->glossary = text;
}

QString ProjectSession::applicationGlossaryText() const {
  AppGlossary& app = services_.glossary ? *services_.glossary : AppGlossary::shared();
  return app.store().text();
}

// The first of several equally long lines wins: counts of 3, 7 and 7 give index 1. An empty list
// gives 0, so callers must check for emptiness before using the result as an index.
int longestItemIndex(const std::vector<SubtitleItem>& items) {
  int best = 0;
  int bestCount = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const int count = characterCount(items[i].text);
    if (count > bestCount) {
      best = static_cast<int>(i);
      bestCount = count;
    }
  }
  return best;
}

void ProjectSession::setProjectName(QString value) {
  projectName_ = std::move(value);
  Q_EMIT projectNameChanged();
}

void ProjectSession::setDeletedAt(std::optional<QDateTime> value) {
  deletedAt_ = std::move(value);
  Q_EMIT deletedAtChanged();
}

// The signal goes out before the busy state is updated, so a directly connected handler still
// finds the previous entry there.
void ProjectSession::setStage(Stage value) {
  stage_ = std::move(value);
  Q_EMIT stageChanged();
  updateBusyState();
}

void ProjectSession::setSubtitleMode(std::optional<SubtitleMode> value) {
  subtitleMode_ = std::move(value);
  Q_EMIT subtitleModeChanged();
}

void ProjectSession::setMediaURL(std::optional<QString> value) {
  mediaURL_ = std::move(value);
  Q_EMIT mediaURLChanged();
}

void ProjectSession::setImportedSubtitleURL(std::optional<QString> value) {
  importedSubtitleURL_ = std::move(value);
  Q_EMIT importedSubtitleURLChanged();
}

void ProjectSession::setScriptURL(std::optional<QString> value) {
  scriptURL_ = std::move(value);
  Q_EMIT scriptURLChanged();
}

void ProjectSession::setPastedScript(QString value) {
  pastedScript_ = std::move(value);
  Q_EMIT pastedScriptChanged();
}

// Changes the session's copy only; learnGlossaryTerm is the way to add to the store.
void ProjectSession::setGlossary(QString value) {
  glossary_ = std::move(value);
  Q_EMIT glossaryChanged();
}

void ProjectSession::setProgress(double value) {
  progress_ = std::move(value);
  Q_EMIT progressChanged();
}

void ProjectSession::setProgressLabel(QString value) {
  progressLabel_ = std::move(value);
  Q_EMIT progressLabelChanged();
}

void ProjectSession::setProcessingPhase(ProcessingPhase value) {
  processingPhase_ = std::move(value);
  Q_EMIT processingPhaseChanged();
}

// Sets the flag alone. The pause gate is separate and has to be opened or closed by the caller, as
// cancel() does.
void ProjectSession::setIsPaused(bool value) {
  isPaused_ = std::move(value);
  Q_EMIT isPausedChanged();
}

void ProjectSession::setErrorMessage(std::optional<QString> value) {
  errorMessage_ = std::move(value);
  Q_EMIT errorMessageChanged();
}

void ProjectSession::setAlignmentNotice(std::optional<QString> value) {
  alignmentNotice_ = std::move(value);
  Q_EMIT alignmentNoticeChanged();
}

void ProjectSession::setFrameRateChoice(FrameRateChoice value) {
  frameRateChoice_ = std::move(value);
  Q_EMIT frameRateChoiceChanged();
}

// The new value is stored first because lineBudget reads it during the recut. Handlers of
// resolutionChanged run before that and may still see the old lines.
void ProjectSession::setResolution(ResolutionChoice value) {
  const ResolutionChoice previous = resolution_;
  resolution_ = std::move(value);
  Q_EMIT resolutionChanged();
  resolutionDidChange(previous);
}

void ProjectSession::setFollowSpeech(bool value) {
  followSpeech_ = std::move(value);
  Q_EMIT followSpeechChanged();
}

void ProjectSession::setZhVariant(PipelineZhVariant value) {
  zhVariant_ = std::move(value);
  Q_EMIT zhVariantChanged();
}

void ProjectSession::setDialectOutput(DialectOutput value) {
  dialectOutput_ = std::move(value);
  Q_EMIT dialectOutputChanged();
}

// Replaces the settled lines without touching drafts, translation or preview index; a caller that
// changes the division has to bring those in line, as resolutionDidChange does.
void ProjectSession::setItems(std::vector<SubtitleItem> value) {
  items_ = std::move(value);
  Q_EMIT itemsChanged();
}

void ProjectSession::setReport(std::optional<PipelineQualityReport> value) {
  report_ = std::move(value);
  Q_EMIT reportChanged();
}

// The text size feeds lineBudget, but a new style does not recut existing lines; it takes effect
// at the next change of resolution.
void ProjectSession::setStyle(FCPXMLGenerator::Style value) {
  style_ = std::move(value);
  Q_EMIT styleChanged();
}

void ProjectSession::setPreviewFrame(QImage value) {
  previewFrame_ = std::move(value);
  Q_EMIT previewFrameChanged();
}

void ProjectSession::setPreviewFrameTime(double value) {
  previewFrameTime_ = std::move(value);
  Q_EMIT previewFrameTimeChanged();
}

void ProjectSession::setPreviewFrameLoading(bool value) {
  previewFrameLoading_ = std::move(value);
  Q_EMIT previewFrameLoadingChanged();
}

void ProjectSession::setPreviewIndex(int value) {
  previewIndex_ = std::move(value);
  Q_EMIT previewIndexChanged();
}

void ProjectSession::setEnglish(std::optional<QStringList> value) {
  english_ = std::move(value);
  Q_EMIT englishChanged();
}

void ProjectSession::setChineseConfirmed(bool value) {
  chineseConfirmed_ = std::move(value);
  Q_EMIT chineseConfirmedChanged();
}

void ProjectSession::setReviewDraftItems(std::optional<std::vector<SubtitleItem>> value) {
  reviewDraftItems_ = std::move(value);
  Q_EMIT reviewDraftItemsChanged();
}

void ProjectSession::setReviewDraftSourceIndices(std::optional<std::vector<int>> value) {
  reviewDraftSourceIndices_ = std::move(value);
  Q_EMIT reviewDraftSourceIndicesChanged();
}

void ProjectSession::setReviewDraftTranslationSources(std::optional<std::vector<std::optional<QString>>> value) {
  reviewDraftTranslationSources_ = std::move(value);
  Q_EMIT reviewDraftTranslationSourcesChanged();
}

void ProjectSession::setOverlayItems(std::vector<SubtitleItem> value) {
  overlayItems_ = std::move(value);
  Q_EMIT overlayItemsChanged();
}

void ProjectSession::setStyleScope(StyleScope value) {
  styleScope_ = std::move(value);
  Q_EMIT styleScopeChanged();
}

void ProjectSession::setStyleSelection(std::vector<int> value) {
  styleSelection_ = std::move(value);
  Q_EMIT styleSelectionChanged();
}

void ProjectSession::setSelectedOverlayStyle(std::optional<FCPXMLGenerator::Style> value) {
  selectedOverlayStyle_ = std::move(value);
  Q_EMIT selectedOverlayStyleChanged();
}

void ProjectSession::setSelectedOverlayItem(std::optional<SubtitleItem> value) {
  selectedOverlayItem_ = std::move(value);
  Q_EMIT selectedOverlayItemChanged();
}

void ProjectSession::setReviewRevision(int value) {
  reviewRevision_ = std::move(value);
  Q_EMIT reviewRevisionChanged();
}

void ProjectSession::setRawRecognitionItems(std::optional<std::vector<SubtitleItem>> value) {
  rawRecognitionItems_ = std::move(value);
  Q_EMIT rawRecognitionItemsChanged();
}

void ProjectSession::setStrictReviewedItems(std::optional<std::vector<SubtitleItem>> value) {
  strictReviewedItems_ = std::move(value);
  Q_EMIT strictReviewedItemsChanged();
}

void ProjectSession::setSemanticSegmentedItems(std::optional<std::vector<SubtitleItem>> value) {
  semanticSegmentedItems_ = std::move(value);
  Q_EMIT semanticSegmentedItemsChanged();
}

// The previous language is kept aside because targetLanguageDidChange needs both values to tell a
// real change from a repeated one.
void ProjectSession::setTargetLanguage(Translator::TargetLanguage value) {
  const Translator::TargetLanguage previous = targetLanguage_;
  targetLanguage_ = std::move(value);
  Q_EMIT targetLanguageChanged();
  targetLanguageDidChange(previous);
}

void ProjectSession::setAutoTranslateAfterChineseConfirmation(bool value) {
  autoTranslateAfterChineseConfirmation_ = std::move(value);
  Q_EMIT autoTranslateAfterChineseConfirmationChanged();
}

void ProjectSession::setExportedURLs(QStringList value) {
  exportedURLs_ = std::move(value);
  Q_EMIT exportedURLsChanged();
}

void ProjectSession::setExportSuccessMessage(std::optional<QString> value) {
  exportSuccessMessage_ = std::move(value);
  Q_EMIT exportSuccessMessageChanged();
}

void ProjectSession::setTranslating(bool value) {
  translating_ = std::move(value);
  Q_EMIT translatingChanged();
  updateBusyState();
}

void ProjectSession::setVideoExportProgress(std::optional<double> value) {
  videoExportProgress_ = std::move(value);
  Q_EMIT videoExportProgressChanged();
}

void ProjectSession::setTranslateProgress(QString value) {
  translateProgress_ = std::move(value);
  Q_EMIT translateProgressChanged();
}
}  // namespace vorlane
