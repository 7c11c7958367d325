#pragma once

#include "core/cancellation_token.h"
#include "core/e2e_environment.h"
#include "core/fcpxml_style.h"
#include "core/line_metrics.h"
#include "core/media_probe.h"
#include "core/pipeline_types.h"
#include "core/processing_pause_gate.h"
#include "core/scheduler.h"
#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "service/translator.h"
#include "session/session_choices.h"
#include "session/session_services.h"
#include "snapshot/personal_subtitle_style.h"
#include "snapshot/project_session_snapshot.h"
#include "snapshot/recognition_checkpoint.h"
#include "stores/remote/glossary_store.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {

class SenseVoiceRunner;
class WhisperRunner;
struct SubtitleFileExportBatch;

// One task of the workspace: what the user gave for it, what the system made
// of it, its style and choices, and the state of its work. Main thread only.
// Every published field has a getter, a setter and a change signal sent
// after the value is stored.
class ProjectSession : public QObject {
  Q_OBJECT

 public:
  enum class Stage { modeSelection, idle, processing, done };
  enum class SubtitleMode { chinese, bilingual };
  enum class ProcessingPhase { readingMedia = 0, recognizingSpeech = 1, qualityReview = 2 };
  enum class DialectOutput { preserve, mandarin };
  enum class StyleScope { all, selected };
  using FrameRateChoice = vorlane::FrameRateChoice;
  using ResolutionChoice = vorlane::ResolutionChoice;

  // Raised by a run whose recognition models (or tools) are missing.
  struct ModelNotReadyError : Error {
    ModelNotReadyError() : Error("ProjectSession.ModelNotReadyError", "modelNotReady") {}
  };

  // An entry of the Chinese font menu.
  struct SubtitleFontChoice {
    QString label;
    QString fontName;  // PostScript name
    bool operator==(const SubtitleFontChoice&) const = default;
  };
  // The built-in Chinese fonts in menu order.
  static const std::vector<SubtitleFontChoice>& builtInChineseFonts();

  static std::optional<ProcessingPhase> processingPhaseFromRaw(int raw);
  static QString rawValue(DialectOutput value);  // "不转换", "粤语转普通话"
  static std::optional<DialectOutput> dialectOutputFromRaw(const QString& raw);
  // The stored texts of the stage ("modeSelection", "idle", "processing",
  // "done") and of the mode ("chinese", "bilingual").
  static QString rawValue(Stage value);
  static std::optional<Stage> stageFromRaw(const QString& raw);
  static QString rawValue(SubtitleMode value);
  static std::optional<SubtitleMode> subtitleModeFromRaw(const QString& raw);

  using TranslatorFactory = std::function<std::optional<Translator>()>;

  ProjectSession(QUuid id, QDateTime createdAt, TranslatorFactory makeTranslator, SessionServices services = {},
                 QObject* parent = nullptr);
  ~ProjectSession() override;

  // Stops what the task still has running (a run given up by quitting, a
  // task removed mid-run), quietly: its workers end their recognisers and
  // remove their temporary files instead of running on out of reach. For a
  // task that is going away.
  void abandonWork();

  // The standard factory: a translator in preview mode or for the stored
  // login session, none when signed out with the preview off.
  static std::optional<Translator> makeDefaultTranslator();

  const QUuid& id() const { return id_; }
  const QDateTime& createdAt() const { return createdAt_; }
  const SessionServices& services() const { return services_; }

  const QString& projectName() const { return projectName_; }
  const std::optional<QDateTime>& deletedAt() const { return deletedAt_; }
  const Stage& stage() const { return stage_; }
  const std::optional<SubtitleMode>& subtitleMode() const { return subtitleMode_; }
  const std::optional<QString>& mediaURL() const { return mediaURL_; }
  const std::optional<QString>& importedSubtitleURL() const { return importedSubtitleURL_; }
  const std::optional<QString>& scriptURL() const { return scriptURL_; }
  const QString& pastedScript() const { return pastedScript_; }
  const QString& glossary() const { return glossary_; }
  const double& progress() const { return progress_; }
  const QString& progressLabel() const { return progressLabel_; }
  const ProcessingPhase& processingPhase() const { return processingPhase_; }
  const bool& isPaused() const { return isPaused_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  const std::optional<QString>& alignmentNotice() const { return alignmentNotice_; }
  const FrameRateChoice& frameRateChoice() const { return frameRateChoice_; }
  const ResolutionChoice& resolution() const { return resolution_; }
  const bool& followSpeech() const { return followSpeech_; }
  const PipelineZhVariant& zhVariant() const { return zhVariant_; }
  const DialectOutput& dialectOutput() const { return dialectOutput_; }
  const std::vector<SubtitleItem>& items() const { return items_; }
  const std::optional<PipelineQualityReport>& report() const { return report_; }
  const FCPXMLGenerator::Style& style() const { return style_; }
  const QImage& previewFrame() const { return previewFrame_; }
  const double& previewFrameTime() const { return previewFrameTime_; }
  const bool& previewFrameLoading() const { return previewFrameLoading_; }
  const int& previewIndex() const { return previewIndex_; }
  const std::optional<QStringList>& english() const { return english_; }
  const bool& chineseConfirmed() const { return chineseConfirmed_; }
  const std::optional<std::vector<SubtitleItem>>& reviewDraftItems() const { return reviewDraftItems_; }
  const std::optional<std::vector<int>>& reviewDraftSourceIndices() const { return reviewDraftSourceIndices_; }
  const std::optional<std::vector<std::optional<QString>>>& reviewDraftTranslationSources() const { return reviewDraftTranslationSources_; }
  const std::vector<SubtitleItem>& overlayItems() const { return overlayItems_; }
  const StyleScope& styleScope() const { return styleScope_; }
  const std::vector<int>& styleSelection() const { return styleSelection_; }
  const std::optional<FCPXMLGenerator::Style>& selectedOverlayStyle() const { return selectedOverlayStyle_; }
  const std::optional<SubtitleItem>& selectedOverlayItem() const { return selectedOverlayItem_; }
  const int& reviewRevision() const { return reviewRevision_; }
  const std::optional<std::vector<SubtitleItem>>& rawRecognitionItems() const { return rawRecognitionItems_; }
  const std::optional<std::vector<SubtitleItem>>& strictReviewedItems() const { return strictReviewedItems_; }
  const std::optional<std::vector<SubtitleItem>>& semanticSegmentedItems() const { return semanticSegmentedItems_; }
  const Translator::TargetLanguage& targetLanguage() const { return targetLanguage_; }
  const bool& autoTranslateAfterChineseConfirmation() const { return autoTranslateAfterChineseConfirmation_; }
  const QStringList& exportedURLs() const { return exportedURLs_; }
  const std::optional<QString>& exportSuccessMessage() const { return exportSuccessMessage_; }
  const bool& translating() const { return translating_; }
  const std::optional<double>& videoExportProgress() const { return videoExportProgress_; }
  const QString& translateProgress() const { return translateProgress_; }

  void setProjectName(QString value);
  void setDeletedAt(std::optional<QDateTime> value);
  void setStage(Stage value);
  void setSubtitleMode(std::optional<SubtitleMode> value);
  void setMediaURL(std::optional<QString> value);
  void setImportedSubtitleURL(std::optional<QString> value);
  void setScriptURL(std::optional<QString> value);
  void setPastedScript(QString value);
  void setGlossary(QString value);
  void setProgress(double value);
  void setProgressLabel(QString value);
  void setProcessingPhase(ProcessingPhase value);
  void setIsPaused(bool value);
  void setErrorMessage(std::optional<QString> value);
  void setAlignmentNotice(std::optional<QString> value);
  void setFrameRateChoice(FrameRateChoice value);
  void setResolution(ResolutionChoice value);
  void setFollowSpeech(bool value);
  void setZhVariant(PipelineZhVariant value);
  void setDialectOutput(DialectOutput value);
  void setItems(std::vector<SubtitleItem> value);
  void setReport(std::optional<PipelineQualityReport> value);
  void setStyle(FCPXMLGenerator::Style value);
  void setPreviewFrame(QImage value);
  void setPreviewFrameTime(double value);
  void setPreviewFrameLoading(bool value);
  void setPreviewIndex(int value);
  void setEnglish(std::optional<QStringList> value);
  void setChineseConfirmed(bool value);
  void setReviewDraftItems(std::optional<std::vector<SubtitleItem>> value);
  void setReviewDraftSourceIndices(std::optional<std::vector<int>> value);
  void setReviewDraftTranslationSources(std::optional<std::vector<std::optional<QString>>> value);
  void setOverlayItems(std::vector<SubtitleItem> value);
  void setStyleScope(StyleScope value);
  void setStyleSelection(std::vector<int> value);
  void setSelectedOverlayStyle(std::optional<FCPXMLGenerator::Style> value);
  void setSelectedOverlayItem(std::optional<SubtitleItem> value);
  void setReviewRevision(int value);
  void setRawRecognitionItems(std::optional<std::vector<SubtitleItem>> value);
  void setStrictReviewedItems(std::optional<std::vector<SubtitleItem>> value);
  void setSemanticSegmentedItems(std::optional<std::vector<SubtitleItem>> value);
  void setTargetLanguage(Translator::TargetLanguage value);
  void setAutoTranslateAfterChineseConfirmation(bool value);
  void setExportedURLs(QStringList value);
  void setExportSuccessMessage(std::optional<QString> value);
  void setTranslating(bool value);
  void setVideoExportProgress(std::optional<double> value);
  void setTranslateProgress(QString value);

  // Puts id into BusyState's active tasks while processing, translating or
  // exporting; takes it out otherwise.
  void updateBusyState();
  // Characters per line from the video width and the Chinese size.
  LineMetrics::Budget lineBudget() const;
  // The budget narrowed as for every re-cut after recognition.
  static LineMetrics::Budget narrowedForRecut(LineMetrics::Budget budget);
  bool isStylingSelection() const;
  bool selectionHasStyleOverride() const;

  // Stops the task's work; a finished task stays finished when keepDone.
  void cancel(bool keepDone);
  void chooseSubtitleMode(SubtitleMode mode);

  // What the tab strip and the task centre show: the trimmed name, else the
  // media file's name without its last extension, else "未命名任务".
  QString displayTitle() const;
  // The task's one-word status ("废纸篓", "待导入", "识别中", ...).
  QString statusText() const;
  // Title, status, media path, trash time and line count: the workspace
  // refreshes its lists only when this changes (progress does not move it).
  QString workspaceSignature() const;
  // Adds the text's terms to the application glossary; returns how many
  // were new. The session's glossary follows the store either way.
  int learnGlossaryTerm(const QString& text, GlossaryStore::Source source);

  // Commits reviewed main-track lines as the confirmed Chinese subtitles:
  // trims them, closes gaps under 1 s, validates them (the first problem
  // goes to errorMessage in Chinese and nothing else changes), keeps the
  // translations only while they still belong to their lines, re-maps the
  // quality report to the new numbering, sets chineseConfirmed to
  // `confirmChinese` and, when confirming, teaches the glossary the terms
  // the lines name. `sourceIndices` gives each line's index in items.
  void applyReviewedItems(const std::vector<SubtitleItem>& lines, const std::vector<int>& sourceIndices,
                          bool confirmChinese, const std::optional<QStringList>& translations);
  // The report's line references moved to the lines made from them.
  static PipelineQualityReport remappingReport(const PipelineQualityReport& report,
                                               const std::vector<int>& sourceIndices);

  // Stale export results: none written, the success notice gone.
  void clearExportResults();

  // --- script and subtitle mode (session_script_mode.cpp) ---
  // The text in that script: toTraditional for traditional, else toSimplified.
  static QString convertedToVariant(const QString& text, PipelineZhVariant variant);
  // A line's text through `convert`; its spans stay only where the
  // character count does (they count characters).
  struct ConvertedText {
    QString text;
    std::vector<CharStyleSpan> charStyles;
  };
  static ConvertedText convertingText(const QString& text, const std::vector<CharStyleSpan>& spans,
                                      const std::function<QString(const QString&)>& convert);
  // The committed and staged lines in another script (their spans kept only
  // where the character count stays), the Chinese un-confirmed and export
  // results dropped. Nothing for auto or the script already in force.
  void applyChineseVariant(PipelineZhVariant variant);
  // Bilingual in that language (a change of language drops the
  // translations); remembered in "vorl.lastSubtitleMode".
  void enableBilingual(Translator::TargetLanguage language);
  // Chinese-only, keeping any translations for a later switch back.
  void switchToChineseOnly();

  // --- style scope, fonts and preview (session_style.cpp) ---
  // The style the style panel shows and edits: the selected overlay line's,
  // else the first selected draft's own, else the project style.
  FCPXMLGenerator::Style styleForCurrentScope() const;
  // To the selected lines through applyItemStyle while styling a selection,
  // else to the project style.
  void applyStyleForCurrentScope(const FCPXMLGenerator::Style& style);
  // The style a line is drawn with: its own, else the project style.
  FCPXMLGenerator::Style effectiveStyle(const std::optional<SubtitleItem>& item) const;
  // Chinese font label to font name, built afresh; of equal labels the first wins.
  QHash<QString, QString> fontNameByLabel() const;
  static QHash<QString, QString> fontNamesByLabel(const std::vector<SubtitleFontChoice>& choices);
  int defaultSubtitlePosY() const;  // -300 bilingual, else -340
  // posY limited so the block of that style (none: the session's) keeps 40
  // pixels from the frame's top and bottom.
  int clampedSubtitlePosY(int posY, const std::optional<FCPXMLGenerator::Style>& style = std::nullopt) const;
  int previewSourceIndex() const;
  std::optional<SubtitleItem> previewItem() const;
  std::optional<QString> previewTranslationText() const;
  // What the preview draws in place of a translation not made yet.
  QString pendingTranslationText() const;
  // Also true when the previewed line's translation was made for an earlier
  // wording of its Chinese (translationIsCurrent).
  bool previewTranslationIsMissing() const;
  // Whether a translation was made for a line's present text: its recorded
  // source text, trimmed, is the line's text, trimmed.
  static bool translationMadeFor(const std::optional<QString>& sourceText, const QString& lineText);
  // Whether english[position] still belongs to its line: a staged line whose
  // text has changed since its translation was made holds a stale one. Lines
  // not staged for review are the committed ones, whose translations are theirs.
  bool translationIsCurrent(int position) const;
  // Recomputed on every call: follows the target language and the fonts.
  std::vector<SubtitleFontChoice> secondLanguageFontChoices() const;
  QHash<QString, QString> secondLanguageFontNameByLabel() const;
  QString chineseFontLabel() const;
  QString secondLanguageFontLabel() const;
  void selectChineseFont(const QString& label);
  void selectSecondLanguageFont(const QString& label);
  void setSecondLanguageOnTop(bool onTop);
  std::vector<PersonalSubtitleStyle> loadPersonalSubtitleStyles() const;
  std::optional<PersonalSubtitleStyle> saveCurrentStyleAsPersonal();
  void applyPersonalStyle(const QUuid& id);
  bool canStepPreview(int offset) const;
  void stepPreview(int offset);
  // Decodes the frame on a worker; a newer request cancels this one.
  void requestPreviewFrame(double time);
  UserDefaults& userDefaults() const;

  // --- export checks (session_export_checks.cpp) ---
  // Every stage but outputVerification, in stage order.
  static const std::vector<PipelineQualityReport::Stage>& requiredExportStages();
  // The inputs and report an export uses. Throws DomainError of
  // "com.vorlane.export": 3 unconfirmed edits, 4 unconfirmed bilingual
  // lines, 1 no export data, 2 an incomplete chain. Reads the session only.
  std::pair<PipelineInputs, PipelineQualityReport> validateForExport() const;
  // english for a bilingual task, else none.
  std::optional<QStringList> secondLanguageLinesForExport() const;
  // Whether an FCPXML export may go on: asks to install the application
  // fonts the export names that the system lacks.
  bool confirmFinalCutProFonts(const FCPXMLGenerator::Style& style, bool includesSecondLanguage);

  // --- export (session_export.cpp) ---
  // What the user chose to export.
  struct ExportSelection {
    enum class Kind { subtitles, video };
    Kind kind = Kind::subtitles;
    PipelineExportFormat format = PipelineExportFormat::srt;
    double timeOffset = 0;     // seconds added to every subtitle time
    bool embedsMedia = false;  // FCPXML references the source media

    static ExportSelection subtitles(PipelineExportFormat format, double timeOffset = 0, bool embedsMedia = false) {
      return {Kind::subtitles, format, timeOffset, embedsMedia};
    }
    static ExportSelection video() { return {Kind::video, PipelineExportFormat::srt, 0, false}; }
    bool operator==(const ExportSelection&) const = default;
  };
  // "导出", or "正在导出 N%" while a video is rendered.
  QString exportButtonTitle() const;
  // Asks for a format and starts the export task; returns at once. Does
  // nothing while an export runs.
  void requestExport();
  std::optional<ExportSelection> presentExportFormatDialog();
  // The export task's body; `done` runs when it has ended, whatever the outcome.
  void performExport(const ExportSelection& selection, const std::function<void()>& done);
  // Validates every track, confirms replacing existing files (none when
  // refused) and writes the tracks. Throws the first failure.
  std::optional<std::vector<PipelineOutputs>> exportSubtitleBatch(const SubtitleFileExportBatch& batch);
  bool confirmOverwrite(const QStringList& paths);
  // Publishes a success; the notice clears after 3 s unless a newer one came.
  void showExportSuccess(const QStringList& urls, const QString& message);
  void exportVideo(const PipelineInputs& inputs, const std::function<void()>& done);
  // The task as its stored record; copies values and never fails.
  ProjectSessionSnapshot makeSnapshot() const;
  // Fills a newly created session from its stored record: files resolved by
  // path, older records migrated, drafts that add nothing dropped, the last
  // inputs rebuilt, and a task saved mid-run made idle or finished with a
  // notice. Never fails.
  void restore(const ProjectSessionSnapshot& snapshot);
  // Whether an error message is the notice restore() leaves for a task that
  // was saved mid-run: news of what came back, not a failure.
  static bool isInterruptedRunNotice(const QString& message);

  // Probes media just given to the task, off the main thread. Back on it,
  // while the file is still the task's media, fills mediaInfo and the nearest
  // frame-rate and resolution choices; a failed probe changes nothing. The
  // future finishes once the result has landed or was dropped.
  QFuture<void> probeMedia(const QString& url);
  // An SRT or WebVTT file becomes the task's confirmed lines, replacing all
  // it had. False, with the reason in errorMessage, when the task is
  // translating or exporting or the file cannot be read or parsed.
  bool importSubtitleFile(const QString& url);
  // A new script aligned again to the words already recognised, without
  // recognising the audio again: from a file (cleaned) or pasted text (as it
  // stands). Keeps the stage, media, checkpoint and words; failures go to
  // errorMessage. Synchronous, on the main thread.
  void replaceReferenceScript(const std::optional<QString>& url, const std::optional<QString>& pastedText = std::nullopt);

  // Run control (session_run_control.cpp): starting, pausing and resuming
  // the recognition run, and the progress it shows.
  void start();
  void pause();
  void resume();
  // Never backwards within a phase; a later phase may lower the value.
  void setProgress(ProcessingPhase phase, const QString& label, double value);
  void applyPhaseProgress(ProcessingPhase phase, double fraction);
  // Any thread; applied on the main thread.
  void reportCorrectionProgress(double fraction);
  void reportAudioReviewProgress(int done, int total);
  // Creeps progress towards ceiling every 0.4 s on the session's clock.
  void startQualityTicker(const QString& label, double ceiling);
  void stopQualityTicker();
  // The failure rule every run ends through; nothing for a superseded run.
  void handleRunFailure(std::exception_ptr error, const QUuid& generation);
  // The message of a failed run, `e` being `error` caught.
  QString runFailureText(std::exception_ptr error, const std::exception& e) const;
  // The desktop notification of a finished run, unless switched off in
  // "vorl.taskCompletionNotifications".
  void postCompletionNotification();
  // The session's scheduler and environment snapshot.
  Scheduler& scheduler() const;
  const EnvironmentSnapshot& environment() const;
  std::optional<QString> e2eFileURL(const QString& variable) const;

  // Translation of the confirmed Chinese lines into targetLanguage
  // (session_translation.cpp).
  // What a reply is checked against: recorded when the request is sent.
  struct TranslationRequest {
    QStringList sentences;
    std::optional<QStringList> english;
    Translator::TargetLanguage language = Translator::TargetLanguage::english;
    QUuid generation;
    std::optional<QString> accessToken;
  };
  // The translate button: refuses until the Chinese lines are confirmed.
  void translateIfChineseConfirmed();
  // Starts the translation unless one is running.
  void startTranslation();
  // Sends the Chinese lines on a worker and checks and applies the reply on
  // the main thread; `finished` gets the failure (null on success), a
  // CancellationError for a reply that was dropped.
  void performTranslation(const Translator& translator, const std::shared_ptr<CancellationToken>& task,
                          std::function<void(std::exception_ptr)> finished);
  // One progress report of the service, on the main thread.
  void reportTranslationProgress(int done, int total, const QUuid& generation, Translator::TargetLanguage language);
  // The reply's checks and its application, in one stretch on the main
  // thread. Throws CancellationError (dropped silently) or DomainError of
  // "com.vorlane.translation".
  void applyTranslationReply(const TranslationRequest& request, const QStringList& translations,
                             const CancellationToken& task);

  // Unpublished state, written by the run, the export and the workspace.
  QDateTime updatedAt;
  std::function<void(const std::vector<int>&, const std::optional<FCPXMLGenerator::Style>&)> applyItemStyle;
  std::optional<MediaProbe::Info> mediaInfo;
  std::optional<PipelineInputs> lastInputs;
  std::shared_ptr<CancellationToken> runTask;
  std::shared_ptr<CancellationToken> translationTask;
  const TranslatorFactory makeTranslator;
  std::optional<QString> accountAccessToken;
  std::shared_ptr<CancellationToken> exportTask;
  QUuid runGeneration;
  std::optional<RecognitionCheckpoint> recognitionCheckpoint;
  std::shared_ptr<CancellationToken> previewFrameTask;
  std::shared_ptr<CancellationToken> qualityProgressTask;
  std::shared_ptr<WhisperRunner> whisper;
  std::shared_ptr<SenseVoiceRunner> senseVoice;
  const std::shared_ptr<ProcessingPauseGate> pauseGate;
  QString labelBeforePause;
  std::vector<TimedWord> cachedWords;
  int exportSuccessGeneration = 0;
  PipelineAlignMode lastMode = PipelineAlignMode::hybrid;
  const std::vector<SubtitleFontChoice> chineseFonts;

 Q_SIGNALS:
  void projectNameChanged();
  void deletedAtChanged();
  void stageChanged();
  void subtitleModeChanged();
  void mediaURLChanged();
  void importedSubtitleURLChanged();
  void scriptURLChanged();
  void pastedScriptChanged();
  void glossaryChanged();
  void progressChanged();
  void progressLabelChanged();
  void processingPhaseChanged();
  void isPausedChanged();
  void errorMessageChanged();
  void alignmentNoticeChanged();
  void frameRateChoiceChanged();
  void resolutionChanged();
  void followSpeechChanged();
  void zhVariantChanged();
  void dialectOutputChanged();
  void itemsChanged();
  void reportChanged();
  void styleChanged();
  void previewFrameChanged();
  void previewFrameTimeChanged();
  void previewFrameLoadingChanged();
  void previewIndexChanged();
  void englishChanged();
  void chineseConfirmedChanged();
  void reviewDraftItemsChanged();
  void reviewDraftSourceIndicesChanged();
  void reviewDraftTranslationSourcesChanged();
  void overlayItemsChanged();
  void styleScopeChanged();
  void styleSelectionChanged();
  void selectedOverlayStyleChanged();
  void selectedOverlayItemChanged();
  void reviewRevisionChanged();
  void rawRecognitionItemsChanged();
  void strictReviewedItemsChanged();
  void semanticSegmentedItemsChanged();
  void targetLanguageChanged();
  void autoTranslateAfterChineseConfirmationChanged();
  void exportedURLsChanged();
  void exportSuccessMessageChanged();
  void translatingChanged();
  void videoExportProgressChanged();
  void translateProgressChanged();

 private:
  void exportSubtitles(const ExportSelection& selection, PipelineInputs inputs, PipelineQualityReport report);
  void targetLanguageDidChange(Translator::TargetLanguage previous);
  void resolutionDidChange(ResolutionChoice previous);
  void accountDidChange();
  void glossaryDidChange();
  friend class RecognitionRun;
  void writeDiagnostic(const QString& line) const;
  // The bodies of the two progress reports, on the main thread.
  void applyCorrectionProgress(double fraction);
  void applyAudioReviewProgress(int done, int total);
  // A run switch (VORL_ENABLE_FULL_RESCUE, ...) as it is now.
  QString runSwitch(const QString& name) const;
  // Cancels and forgets a running translation; translating becomes false.
  void stopTranslation();
  QStringList chineseLineTexts() const;
  QString applicationGlossaryText() const;

  const QUuid id_;
  const QDateTime createdAt_;
  const SessionServices services_;
  QString projectName_;
  std::optional<QDateTime> deletedAt_;
  Stage stage_ = Stage::idle;
  std::optional<SubtitleMode> subtitleMode_;
  std::optional<QString> mediaURL_;
  std::optional<QString> importedSubtitleURL_;
  std::optional<QString> scriptURL_;
  QString pastedScript_;
  QString glossary_;
  double progress_ = 0;
  QString progressLabel_;
  ProcessingPhase processingPhase_ = ProcessingPhase::readingMedia;
  bool isPaused_ = false;
  std::optional<QString> errorMessage_;
  std::optional<QString> alignmentNotice_;
  FrameRateChoice frameRateChoice_;
  ResolutionChoice resolution_;
  bool followSpeech_ = true;
  PipelineZhVariant zhVariant_ = PipelineZhVariant::auto_;
  DialectOutput dialectOutput_ = DialectOutput::preserve;
  std::vector<SubtitleItem> items_;
  std::optional<PipelineQualityReport> report_;
  FCPXMLGenerator::Style style_;
  QImage previewFrame_;
  double previewFrameTime_ = 0;
  bool previewFrameLoading_ = false;
  int previewIndex_ = 0;
  std::optional<QStringList> english_;
  bool chineseConfirmed_ = false;
  std::optional<std::vector<SubtitleItem>> reviewDraftItems_;
  std::optional<std::vector<int>> reviewDraftSourceIndices_;
  std::optional<std::vector<std::optional<QString>>> reviewDraftTranslationSources_;
  std::vector<SubtitleItem> overlayItems_;
  StyleScope styleScope_ = StyleScope::all;
  std::vector<int> styleSelection_;
  std::optional<FCPXMLGenerator::Style> selectedOverlayStyle_;
  std::optional<SubtitleItem> selectedOverlayItem_;
  int reviewRevision_ = 0;
  std::optional<std::vector<SubtitleItem>> rawRecognitionItems_;
  std::optional<std::vector<SubtitleItem>> strictReviewedItems_;
  std::optional<std::vector<SubtitleItem>> semanticSegmentedItems_;
  Translator::TargetLanguage targetLanguage_ = Translator::TargetLanguage::english;
  bool autoTranslateAfterChineseConfirmation_ = false;
  QStringList exportedURLs_;
  std::optional<QString> exportSuccessMessage_;
  bool translating_ = false;
  // The running export renders a video (the quit question names it).
  bool exportsVideo_ = false;
  std::optional<double> videoExportProgress_;
  QString translateProgress_;
};

// The counts differ, or at some position the text, or a start or end by
// more than 0.001 s. Styles, tracks and character styles are not compared.
bool subtitleItemsDiffer(const std::vector<SubtitleItem>& a, const std::vector<SubtitleItem>& b);

// Application font name (PostScript and family name of every face) to the
// .otf or .ttf file directly in one of `folders` that holds it; a later file
// (in a later folder) wins.
QHash<QString, QString> applicationFontFiles(const QStringList& folders);
// Copies each file into `folder` (made with its parents) unless a file of
// that name is there; throws an Error with a Chinese message on the first
// failure.
void installFontFiles(const QStringList& paths, const QString& folder);

// The index of the first line with the most characters; 0 for no lines.
int longestItemIndex(const std::vector<SubtitleItem>& items);

}  // namespace vorlane
