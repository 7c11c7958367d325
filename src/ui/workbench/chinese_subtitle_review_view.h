#pragma once

#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/workbench/subtitle_review_draft.h"
#include "ui/workbench/subtitle_review_draft_list_model.h"
#include "ui/workbench/subtitle_review_edit_history.h"
#include "ui/workbench/workbench_services.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace vorlane {

class ProjectSession;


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
  const std::optional<QUuid>& selectedOverlayID() const { return selectedOverlayID_; }
  bool overlayChangedStyleScope() const { return overlayChangedStyleScope_; }
  void setSelection(QSet<QUuid> ids, std::optional<QUuid> focused);
  void setSelectedOverlayID(std::optional<QUuid> id);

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

  const WorkbenchServices& services() const { return services_; }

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

 private:
  SubtitleReviewWorkbenchSnapshot snapshot() const;
  void restore(SubtitleReviewWorkbenchSnapshot snapshot);
  void loadFromSession();

  ProjectSession& session_;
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
  bool hasUnsavedChanges_ = false;
  QSet<QUuid> selectedSubtitleIDs_;
  std::optional<QUuid> selectedSubtitleID_;
};

}  // namespace vorlane
