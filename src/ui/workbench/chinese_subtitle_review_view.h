#pragma once

#include "core/media_probe.h"
#include "session/session_choices.h"
#include "ui/preview/preview_canvas_view.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/workbench/find_replace_dialog_model.h"
#include "ui/workbench/subtitle_review_draft.h"
#include "ui/workbench/subtitle_review_draft_list_model.h"
#include "ui/workbench/subtitle_review_edit_history.h"
#include "ui/workbench/workbench_services.h"
#include "core/pipeline_types.h"
#include "core/scheduler.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class ProjectSession;
class WorkbenchFineTunePanel;
class WorkbenchTimeline;
class WorkbenchTransport;


// The review workbench of one task: editable copies of its main-track and
// overlay lines, staged into the session after every edit, with snapshot
// undo and redo. It only reads the session when it opens. Its lifetime is
// the view's identity: the host makes one per shown workbench. Main thread.
class ChineseSubtitleReviewView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the host makes the workbench for its session")
  Q_PROPERTY(Presentation presentation READ presentation CONSTANT)
  Q_PROPERTY(bool isPresented READ isPresented WRITE setIsPresented NOTIFY isPresentedChanged)
  Q_PROPERTY(int findReplaceRequest READ findReplaceRequest WRITE setFindReplaceRequest NOTIFY findReplaceRequestChanged)
  Q_PROPERTY(int issueJumpRequest READ issueJumpRequest WRITE setIssueJumpRequest NOTIFY issueJumpRequestChanged)
  Q_PROPERTY(vorlane::SubtitleReviewAudioPlayer* audioPlayer READ audioPlayer CONSTANT)
  Q_PROPERTY(vorlane::SubtitleReviewDraftListModel* draftList READ draftList CONSTANT)
  Q_PROPERTY(vorlane::SubtitleReviewDraftListModel* overlayList READ overlayList CONSTANT)
  Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
  Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
  Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY hasUnsavedChangesChanged)
  Q_PROPERTY(int extraTrackCount READ extraTrackCount NOTIFY extraTrackCountChanged)
  Q_PROPERTY(int activeTrack READ activeTrack NOTIFY activeTrackChanged)
  Q_PROPERTY(bool hasLineSelection READ hasLineSelection NOTIFY selectionChanged)
  // The batch-replace dialog while it is shown, else null.
  Q_PROPERTY(vorlane::FindReplaceDialogModel* batchReplace READ batchReplace NOTIFY batchReplaceChanged)
  Q_PROPERTY(bool workbenchContentReady READ workbenchContentReady NOTIFY readinessChanged)
  Q_PROPERTY(bool workbenchPlayerReady READ workbenchPlayerReady NOTIFY readinessChanged)
  // The preview column's canvas and the style tab's (chinese_subtitle_review_view_preview.cpp).
  Q_PROPERTY(vorlane::PreviewCanvasView* previewCanvas READ previewCanvas CONSTANT)
  Q_PROPERTY(vorlane::PreviewCanvasView* styleCanvas READ styleCanvas CONSTANT)
  Q_PROPERTY(QString workbenchPanel READ workbenchPanelRaw NOTIFY workbenchPanelChanged)
  Q_PROPERTY(bool inspectorIsWide READ inspectorIsWide WRITE setInspectorIsWide NOTIFY inspectorIsWideChanged)
  Q_PROPERTY(bool keySentenceHighlightEnabled READ keySentenceHighlightEnabled WRITE setKeySentenceHighlightEnabled
                 NOTIFY keySentenceHighlightEnabledChanged)
  // The toolbar, closing and layout (chinese_subtitle_review_view_shell.cpp).
  Q_PROPERTY(QString reviewSummary READ reviewSummary NOTIFY toolbarChanged)
  Q_PROPERTY(bool canFillAllGaps READ canFillAllGaps NOTIFY toolbarChanged)
  Q_PROPERTY(bool closePromptShown READ closePromptShown NOTIFY closePromptShownChanged)
  Q_PROPERTY(bool usesPortraitStack READ usesPortraitStack NOTIFY layoutChanged)
  // What the shell's regions show: the task, the timeline's and the
  // transport's models (made on first use, one each per workbench).
  Q_PROPERTY(QObject* session READ sessionObject CONSTANT)
  Q_PROPERTY(vorlane::WorkbenchTimeline* timeline READ timeline CONSTANT)
  Q_PROPERTY(vorlane::WorkbenchTransport* transport READ transport CONSTANT)
  // The timeline's fine-tune panel, driven by the transport's switch.
  Q_PROPERTY(vorlane::WorkbenchFineTunePanel* fineTune READ fineTune CONSTANT)
  Q_MOC_INCLUDE("ui/workbench/workbench_timeline.h")
  Q_MOC_INCLUDE("ui/workbench/workbench_transport.h")
  Q_MOC_INCLUDE("ui/workbench/workbench_fine_tune_panel.h")

 public:
  enum class Presentation { sheet, embeddedWorkbench };
  Q_ENUM(Presentation)

  // The inspector tab.
  enum class WorkbenchPanel { recognition, style };
  static QString rawValue(WorkbenchPanel panel);  // "字幕识别", "字幕样式"
  static std::optional<WorkbenchPanel> workbenchPanelFromRaw(const QString& raw);

  // A drag in progress on a timeline block.
  struct TimelineDrag {
    enum class Kind { move, trimStart, trimEnd };
    Kind kind = Kind::move;
    QUuid id;
    double originalStart = 0;
    double originalEnd = 0;
  };

  // Loads the lines from the session (it writes nothing there) and makes
  // the review player for its media.
  ChineseSubtitleReviewView(ProjectSession& session, Presentation presentation, WorkbenchServices services = {},
                            QObject* parent = nullptr);
  ~ChineseSubtitleReviewView() override;

  ProjectSession& session() const { return session_; }
  Presentation presentation() const { return presentation_; }
  SubtitleReviewAudioPlayer* audioPlayer() const { return audioPlayer_; }
  SubtitleReviewDraftListModel* draftList() const { return draftList_; }
  SubtitleReviewDraftListModel* overlayList() const { return overlayList_; }

  bool isPresented() const { return isPresented_; }
  void setIsPresented(bool presented);
  int findReplaceRequest() const { return findReplaceRequest_; }
  void setFindReplaceRequest(int request);
  int issueJumpRequest() const { return issueJumpRequest_; }
  void setIssueJumpRequest(int request);

  // Lines.
  const SubtitleReviewDrafts& drafts() const { return drafts_; }
  const SubtitleReviewDrafts& overlayDrafts() const { return overlayDrafts_; }
  void setDrafts(SubtitleReviewDrafts drafts);
  void setOverlayDrafts(SubtitleReviewDrafts overlays);
  const SubtitleReviewDiscardState& discardState() const { return discardState_; }
  int extraTrackCount() const { return extraTrackCount_; }
  void setExtraTrackCount(int count);
  int activeTrack() const { return activeTrack_; }
  void setActiveTrack(int track);

  // Selection.
  const QSet<QUuid>& selectedSubtitleIDs() const { return selectedSubtitleIDs_; }
  const std::optional<QUuid>& selectedSubtitleID() const { return selectedSubtitleID_; }
  // Any main-track line selected, focused or not.
  bool hasLineSelection() const { return selectedSubtitleID_.has_value() || !selectedSubtitleIDs_.isEmpty(); }
  const std::optional<QUuid>& selectedOverlayID() const { return selectedOverlayID_; }
  bool overlayChangedStyleScope() const { return overlayChangedStyleScope_; }
  void setSelection(QSet<QUuid> ids, std::optional<QUuid> focused);
  void setSelectedOverlayID(std::optional<QUuid> id);

  // The current line: the one under the playhead while playing, otherwise
  // the focused selected line, else the first selected line in list order,
  // else the one under the playhead. It may name a line that is gone.
  std::optional<QUuid> currentDraftID() const;
  std::optional<SubtitleReviewDraft> currentDraft() const;
  // The focused (else playhead) line's index, else the last line begun at the
  // clock, else 0; none without lines.
  std::optional<int> currentDraftIndex() const;
  // The first main-track line with start ≤ time < end.
  std::optional<QUuid> draftID(double time) const;
  std::optional<int> indexOfDraft(const QUuid& id) const;
  void selectOnly(const QUuid& id);
  // Selects the line (keeping a multiple selection it belongs to), moves
  // the playhead to it beyond 0.035 s and points the preview at it.
  void selectDraft(const SubtitleReviewDraft& draft);
  // A click on a main-track line: the overlay selection goes, track 1 is
  // active, then selectDraft.
  void focusMainTrackDraft(const SubtitleReviewDraft& draft);
  // Run whenever the focused line editor changes.
  void focusedEditorChanged(const std::optional<QUuid>& id);
  // Run whenever the current line changes.
  void syncPreviewIndex(const std::optional<QUuid>& id);
  Q_INVOKABLE void selectRangeFromCurrent(bool towardEnd);
  // Every line from the anchor (else the line) through the line.
  void selectRange(const QUuid& through);
  Q_INVOKABLE void selectAllDrafts();
  // The delete command: false when nothing is selected (the key goes on).
  Q_INVOKABLE bool deleteSelection();
  void deleteOverlayDraft(const QUuid& id);
  // Beeps (and changes nothing) when no line would remain or none is named.
  void deleteDrafts(const QSet<QUuid>& ids);
  // Runs the action on the next turn, and only in the embedded workbench.
  void performWhenEmbedded(std::function<void()> action);
  void jumpToFirstIssue();

  // Risky lines: those whose source item the quality report names.
  bool isRiskDraft(const SubtitleReviewDraft& draft) const;
  void jumpToNextIssue();
  int issueCursor() const { return issueCursor_; }

  // Per-line styles from the style panel (the session's applyItemStyle):
  // the selected overlay line alone while there is one, else the drafts at
  // the valid positions. Consecutive requests for the same lines within 1 s
  // are one undo step.
  void applyStyleOverride(const std::vector<int>& positions, const std::optional<FCPXMLGenerator::Style>& style);
  bool isDraftSelected(int position) const;

  // Batch replace: every occurrence of `find` in the main-track lines
  // (exact, case-sensitive, canonically equivalent text matches) becomes
  // `replacement` in one undo step; a length change drops the line's
  // character styles. Beeps when nothing changes. With addsToGlossary the
  // replacement is learned unless it is blank.
  void applyBatchReplace(const QString& find, const QString& replacement, bool addsToGlossary);
  // Shows the dialog, its find field pre-filled with the selected text and
  // focused one turn later; its answer applies the replacement. Nothing while
  // one is shown.
  Q_INVOKABLE void presentBatchReplace();
  FindReplaceDialogModel* batchReplace() const { return batchReplace_; }

  // Editor state the list and the line editors share.
  struct CharRange {
    QUuid id;
    int offset = 0;
    int length = 0;
    friend bool operator==(const CharRange&, const CharRange&) = default;
  };
  const std::optional<QUuid>& focusedSubtitleEditorID() const { return focusedSubtitleEditorID_; }
  void setFocusedSubtitleEditorID(std::optional<QUuid> id);
  const std::optional<int>& focusedSubtitleEditorCursorOffset() const { return focusedSubtitleEditorCursorOffset_; }
  void setFocusedSubtitleEditorCursorOffset(std::optional<int> offset) {
    focusedSubtitleEditorCursorOffset_ = offset;
  }
  bool suppressFocusSelection() const { return suppressFocusSelection_; }
  void setSuppressFocusSelection(bool suppress) { suppressFocusSelection_ = suppress; }
  const std::optional<CharRange>& selectedCharRange() const { return selectedCharRange_; }
  void setSelectedCharRange(std::optional<CharRange> range);
  const QString& selectedSubtitleText() const { return selectedSubtitleText_; }
  void setSelectedSubtitleText(QString text) { selectedSubtitleText_ = std::move(text); }
  const std::optional<QUuid>& playheadCueID() const { return playheadCueID_; }
  void setPlayheadCueID(std::optional<QUuid> id);

  // Lifecycle. The view calls appeared() when it is shown and disappeared()
  // when it goes; from the first appearance on the workbench follows the
  // clock, the player, its own lines and selection, the session and its
  // host's request counters, each reaction running only when its watched
  // value changes.
  Q_INVOKABLE void appeared();
  Q_INVOKABLE void disappeared();
  // The embedded stacks' two readiness steps, one turn apart.
  Q_INVOKABLE void startReadiness();
  bool workbenchContentReady() const { return workbenchContentReady_; }
  bool workbenchPlayerReady() const { return workbenchPlayerReady_; }

  // Main-track lines whose times overlap another main-track line.
  QSet<QUuid> overlappingSubtitleIDs() const;
  const QSet<QUuid>& cachedOverlappingSubtitleIDs() const { return cachedOverlappingSubtitleIDs_; }
  void updatePlayheadCue(double time);
  // While stopped, the selection follows the line under the playhead.
  void followPlayheadSelection();
  void refreshLiveCaches();
  const std::vector<SubtitleItem>& cachedLiveItems() const { return *cachedLiveItems_; }
  const std::vector<SubtitleItem>& cachedLiveOverlays() const { return cachedLiveOverlays_; }
  // Installs this workbench's handler as the session's applyItemStyle. It
  // holds the workbench weakly; a destroyed workbench gives the hook back to
  // the one it replaced while that one lives, else clears it.
  void installItemStyleHook();
  void selectedLinesChanged(const QSet<QUuid>& ids);
  void adoptTranslationSources(const std::optional<std::vector<std::optional<QString>>>& sources);
  // A hash of the line count and each line's id and whole-millisecond
  // times (non-finite times count as 0).
  static std::size_t timingSignature(const SubtitleReviewDrafts& drafts);

  // Staging: the lines as the session's review fields and overlay list.
  void stageDraftsToSession();
  // Writes overlayItems only when some staged overlay differs.
  void syncOverlayDraftsToSession();
  // The style panel's target: [-1] and the overlay's style and item while
  // an overlay line is selected, else the selected main-track positions.
  void syncOverlayStyleSelection();
  void selectOverlayDraft(const QUuid& id);
  void dropStaleOverlaySelection();

  // History. Called once per edit, before it changes anything. With a merge
  // key, a push of the same key within 1 s of the last one (no other push
  // between) adds no step; inside a gesture only the first push does. The
  // other effects (unsaved flag, withdrawn confirmation, staging) always
  // happen.
  void pushUndoSnapshot(bool unconfirmChinese, bool stage, const std::optional<QString>& mergeKey = std::nullopt);
  Q_INVOKABLE void undo();
  Q_INVOKABLE void redo();
  // Press and release of a drag, pinch or slider: one step however long.
  Q_INVOKABLE void beginGesture();
  Q_INVOKABLE void endGesture();
  const SubtitleReviewEditHistory& editHistory() const { return editHistory_; }
  bool canUndo() const { return !editHistory_.undoStack.empty(); }
  bool canRedo() const { return !editHistory_.redoStack.empty(); }
  bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
  void setHasUnsavedChanges(bool unsaved);

  // Commits the main-track lines as the confirmed (or only saved) Chinese
  // subtitles: blank lines go with their translations, the rest is staged
  // and handed to the session, with the translations only while they still
  // belong to their lines. On success the workbench rebases on the result
  // (new ids, clean state) and a sheet closes; a refusal leaves its message
  // in the session's errorMessage.
  Q_INVOKABLE void commitDrafts(bool confirmChinese);

  // --- preview column and inspector tabs (chinese_subtitle_review_view_preview.cpp) ---
  // The preview card's canvas, fed by the clock, the player and the lines;
  // its gestures are undo brackets. Made on first use.
  PreviewCanvasView* previewCanvas();
  // The style tab's canvas: the style panel alone.
  PreviewCanvasView* styleCanvas();
  WorkbenchPanel workbenchPanel() const { return workbenchPanel_; }
  QString workbenchPanelRaw() const { return rawValue(workbenchPanel_); }
  // The tab buttons' action (by raw value for QML); an unknown title changes nothing.
  Q_INVOKABLE void selectWorkbenchPanel(const QString& raw);
  void selectWorkbenchPanel(WorkbenchPanel panel);
  bool inspectorIsWide() const { return inspectorIsWide_; }
  void setInspectorIsWide(bool wide);
  bool keySentenceHighlightEnabled() const { return keySentenceHighlightEnabled_; }
  void setKeySentenceHighlightEnabled(bool enabled);
  // The text the preview draws while it is being edited: the selected
  // overlay line's, else the current line's; none without either.
  std::optional<QString> previewEditableSubtitle() const;
  // The current line's translation while the translations reach its row.
  std::optional<QString> previewEditableSecondLanguage() const;
  // The overlay lines the preview draws at t: paused with an overlay
  // selected, that line leaves the list while it is on screen (it is drawn
  // as the block instead).
  std::vector<SubtitleItem> previewOverlayItems(double time) const;
  // Clamps, publishes to the clock beyond 0.001 s, and seeks.
  Q_INVOKABLE void scrubTo(double time);
  QString draftText(const QUuid& id) const;
  QString overlayDraftText(const QUuid& id) const;
  // Records no undo step; the same text changes nothing.
  void setOverlayDraftText(const QString& text, const QUuid& id);
  // Per-character styles (chinese_subtitle_review_view_char_styles.cpp).
  // Each setter rebuilds the line's spans over offset ..< offset + length
  // (cut at the text's end) and, only when they really change, records an
  // undo step merged with the last one of the same range within 1 s, marks
  // the work unsaved and stages the lines 0.4 s after the last change.
  // Nothing happens for a line that is gone or an invalid colour.
  struct DraftLocation {
    bool overlay = false;
    int index = 0;
    friend bool operator==(const DraftLocation&, const DraftLocation&) = default;
  };
  // The first line with the id, main track first.
  std::optional<DraftLocation> draftLocation(const QUuid& id) const;
  const SubtitleReviewDraft* draft(const DraftLocation& location) const;
  // The draft's own style, else the session's (also for a line that is gone).
  FCPXMLGenerator::Style effectiveLineStyle(const QUuid& draftID) const;
  // `points` against the base size: the scale held to 0.2…6, none within 0.001 of 1.
  void applyCharSize(double points, const QUuid& draftID, int offset, int length, double baseSize);
  void applyCharColor(const QColor& color, const QUuid& draftID, int offset, int length);
  // On: the line's stroke colour when its stroke is on, else black.
  void setCharStroke(bool on, const QUuid& draftID, int offset, int length, const FCPXMLGenerator::Style& style);
  void applyCharStrokeColor(const QColor& color, const QUuid& draftID, int offset, int length);
  // On: the line's glow colour, whether or not its glow is on.
  void setCharGlow(bool on, const QUuid& draftID, int offset, int length, const FCPXMLGenerator::Style& style);
  void applyCharGlowColor(const QColor& color, const QUuid& draftID, int offset, int length);
  // The first Chinese font with that label; any other label removes the font.
  void applyCharFont(const QString& label, const QUuid& draftID, int offset, int length);
  void restoreCharStyles(const QUuid& draftID, int offset, int length);
  // Every span of the line goes.
  void clearCharStyles(const QUuid& draftID);
  // The staging a character-style change scheduled: run now (before a
  // commit or save), or dropped (on discard and when the workbench ends).
  void flushPendingCharStyleStage();
  void cancelPendingCharStyleStage();
  bool hasPendingCharStyleStage() const { return pendingCharStyleStage_.pending(); }
  static constexpr std::chrono::milliseconds kCharStyleStageDelay{400};

  // The inspector header's script and confirmation actions
  // (chinese_subtitle_review_view_confirmation.cpp).
  // The main-track lines in that script (spans dropped where the character
  // count changes) as one undo step; un-confirms and stages. Overlay lines
  // and translations stay.
  void convertDraftsToVariant(PipelineZhVariant variant);
  // The script menu's choice: the session's lines, then the workbench's.
  Q_INVOKABLE void chooseChineseVariant(const QString& option);
  // "确认中文": commits and confirms.
  Q_INVOKABLE void confirmChinese() { commitDrafts(true); }
  // "修改中文": back to editing, keeping lines, styles and translations.
  Q_INVOKABLE void unconfirmChinese();

  const WorkbenchServices& services() const { return services_; }

  // Toolbar and closing. The summary counts the lines and the risky ones,
  // or says the automatic check did not finish when the report's semantic
  // review failed.
  QString reviewSummary() const;
  // Two lines or more with a gap over 1 ms between neighbours.
  bool canFillAllGaps() const;
  // Each line runs on to the next line's start when that starts later than
  // its own start (lengthening over pauses, shortening overlaps); one undo
  // step, un-confirming, only when an end moves by more than 0.5 ms.
  Q_INVOKABLE void fillAllGaps();
  // Closes at once without unsaved edits; otherwise shows the close prompt.
  Q_INVOKABLE void requestClose();
  bool closePromptShown() const { return closePromptShown_; }
  // The prompt's answer: 1000 saves without confirming (closing only on
  // success), 1001 puts the baseline back and closes, anything else does
  // nothing. The prompt goes in every case.
  Q_INVOKABLE void answerClosePrompt(int response);
  // The embedded layout: the portrait stack when the frame (the media's
  // sides, each falling back to the resolution's) is narrower than high.
  bool usesPortraitStack() const;
  static bool isPortraitFrame(const std::optional<MediaProbe::Info>& mediaInfo, const ResolutionChoice& resolution);
  QObject* sessionObject() const;
  WorkbenchTimeline* timeline();
  WorkbenchTransport* transport();
  WorkbenchFineTunePanel* fineTune();

 Q_SIGNALS:
  void isPresentedChanged();
  void findReplaceRequestChanged();
  void issueJumpRequestChanged();
  void historyChanged();
  void hasUnsavedChangesChanged();
  void extraTrackCountChanged();
  void activeTrackChanged();
  void draftsChanged();
  void overlayDraftsChanged();
  void selectionChanged();
  void selectedOverlayIDChanged();
  void playheadCueIDChanged();
  void batchReplaceChanged();
  void readinessChanged();
  void liveCachesChanged();
  void focusedSubtitleEditorIDChanged();
  void selectedCharRangeChanged();
  void workbenchPanelChanged();
  void inspectorIsWideChanged();
  void keySentenceHighlightEnabledChanged();
  void toolbarChanged();
  void closePromptShownChanged();
  void layoutChanged();

 private:
  SubtitleReviewWorkbenchSnapshot snapshot() const;
  void restore(SubtitleReviewWorkbenchSnapshot snapshot);
  void loadFromSession();
  void captureDiscardState();
  // Selecting a line moves the playhead to its start only when it is
  // farther than this.
  static constexpr double kSeekDistance = 0.035;
  void seekToLineStart(double start);

  ProjectSession& session_;
  // Empty once the task is gone: a workbench deleted later (its view lets
  // go of it on a later turn) must not write into the task.
  QPointer<ProjectSession> liveSession_;
  const Presentation presentation_;
  WorkbenchServices services_;
  SubtitleReviewAudioPlayer* audioPlayer_ = nullptr;
  SubtitleReviewDraftListModel* draftList_ = nullptr;
  SubtitleReviewDraftListModel* overlayList_ = nullptr;

  bool isPresented_ = true;
  int findReplaceRequest_ = 0;
  int issueJumpRequest_ = 0;

  SubtitleReviewDrafts drafts_;
  SubtitleReviewDrafts overlayDrafts_;
  std::optional<QUuid> selectedOverlayID_;
  bool overlayChangedStyleScope_ = false;
  int extraTrackCount_ = 2;
  int activeTrack_ = 1;
  SubtitleReviewDiscardState discardState_;
  SubtitleReviewEditHistory editHistory_;
  // The undo merge key of the last per-line style request and its lines:
  // a drag sends the same lines with every movement.
  std::vector<int> styleMergePositions_;
  QString styleMergeKey_;
  bool hasUnsavedChanges_ = false;
  QSet<QUuid> selectedSubtitleIDs_;
  std::optional<QUuid> selectedSubtitleID_;
  std::optional<QUuid> playheadCueID_;
  std::optional<QUuid> focusedSubtitleEditorID_;
  std::optional<int> focusedSubtitleEditorCursorOffset_;
  bool suppressFocusSelection_ = false;
  std::optional<CharRange> selectedCharRange_;
  QString selectedSubtitleText_;
  int issueCursor_ = 0;
  QPointer<FindReplaceDialogModel> batchReplace_;
  bool appeared_ = false;
  bool workbenchContentReady_ = false;
  bool workbenchPlayerReady_ = false;
  bool readinessStarted_ = false;
  QSet<QUuid> cachedOverlappingSubtitleIDs_;
  // Shared with the preview canvas.
  std::shared_ptr<const std::vector<SubtitleItem>> cachedLiveItems_ = std::make_shared<const std::vector<SubtitleItem>>();
  std::vector<SubtitleItem> cachedLiveOverlays_;
  // The watched values as the handlers last saw them.
  struct Watched {
    std::optional<QUuid> currentDraftID;
    std::optional<QUuid> selectedOverlayID;
    QSet<QUuid> selectedSubtitleIDs;
    std::size_t timingSignature = 0;
    // The lines themselves: their preview keys are compared only where a
    // line's fields changed since.
    SubtitleReviewDrafts drafts;
    std::vector<std::uint64_t> overlayPreviewKeys;
    std::vector<std::optional<FCPXMLGenerator::Style>> overlayStyles;
    QStringList overlayTexts;
  } watched_;
  void noteWatched();
  void currentDraftMayHaveChanged();
  void draftsDidChange();
  void overlaysDidChange();
  // The hook this workbench replaced, and its workbench.
  std::function<void(const std::vector<int>&, const std::optional<FCPXMLGenerator::Style>&)> replacedHook_;
  QPointer<ChineseSubtitleReviewView> replacedHookOwner_;
  bool ownsHook_ = false;
  void releaseItemStyleHook();
  PreviewCanvasView* previewCanvas_ = nullptr;
  WorkbenchTimeline* timeline_ = nullptr;
  WorkbenchTransport* transport_ = nullptr;
  WorkbenchFineTunePanel* fineTune_ = nullptr;
  PreviewCanvasView* styleCanvas_ = nullptr;
  WorkbenchPanel workbenchPanel_ = WorkbenchPanel::recognition;
  bool inspectorIsWide_ = false;
  bool keySentenceHighlightEnabled_ = false;
  void refreshPreviewCanvas();
  void refreshPreviewTime();
  bool closePromptShown_ = false;
  // Steps 5 to 11 of every character-style setter.
  void commitCharStyleEdit(const DraftLocation& location, std::vector<CharStyleSpan> spans, const QUuid& draftID,
                           int offset, int length);
  void changeCharStyles(const QUuid& draftID, int offset, int length, CharStyleSpan::Change<double> scale,
                        CharStyleSpan::Change<FCPXMLGenerator::FontColor> color,
                        CharStyleSpan::Change<QString> font,
                        CharStyleSpan::Change<FCPXMLGenerator::FontColor> stroke,
                        CharStyleSpan::Change<FCPXMLGenerator::FontColor> glow);
  ScheduledTask pendingCharStyleStage_;
  // The item indices the report names, rebuilt after the report changes.
  mutable std::optional<QSet<int>> riskIndices_;
};

}  // namespace vorlane
