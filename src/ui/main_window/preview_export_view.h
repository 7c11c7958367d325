#pragma once

// The result screen of a finished task: the count badge, the three tools
// (glossary, reference script, find/replace) and the embedded review
// workbench, rebuilt from the session whenever it replaces its lines
// wholesale (a new review revision). Main thread only; it lives while the
// stage host shows the done stage.

#include "core/scheduler.h"
#include "ui/main_window/glossary_editor_sheet.h"
#include "ui/main_window/subtitle_count_badge.h"
#include "ui/workbench/chinese_subtitle_review_view.h"
#include "ui/workbench/workbench_services.h"
#include "workspace/task_workspace.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vorlane {

class AppGlossary;
class ProjectSession;

class PreviewExportView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the stage host for its session")
  Q_PROPERTY(int lineCount READ lineCount NOTIFY badgeChanged)
  Q_PROPERTY(int characterCount READ characterCount NOTIFY badgeChanged)
  Q_PROPERTY(QString badgeLabel READ badgeLabel NOTIFY badgeChanged)
  Q_PROPERTY(QString glossaryTitle READ glossaryTitle NOTIFY glossaryChanged)
  Q_PROPERTY(QString scriptTitle READ scriptTitle NOTIFY scriptTitleChanged)
  Q_PROPERTY(int findReplaceRequest READ findReplaceRequest NOTIFY findReplaceRequestChanged)
  Q_PROPERTY(int issueJumpRequest READ issueJumpRequest CONSTANT)
  Q_PROPERTY(bool workbenchReviewPresented READ workbenchReviewPresented NOTIFY workbenchChanged)
  Q_PROPERTY(vorlane::ChineseSubtitleReviewView* workbench READ workbench NOTIFY workbenchChanged)
  Q_PROPERTY(int workbenchRevision READ workbenchRevision NOTIFY workbenchChanged)
  Q_PROPERTY(bool glossaryEditorPresented READ glossaryEditorPresented NOTIFY glossaryEditorChanged)
  Q_PROPERTY(vorlane::GlossaryEditorSheet* glossaryEditor READ glossaryEditor NOTIFY glossaryEditorChanged)
  Q_PROPERTY(bool replacementConfirmationPresented READ replacementConfirmationPresented NOTIFY
                 replacementConfirmationChanged)

 public:
  // The extensions a new reference script may have, in the panel's order.
  static const QStringList& scriptExtensions();
  // The panel's request: one file of those kinds, "更新字幕", "选择一份新的参考文稿".
  static TaskWorkspaceOpenPanelRequest scriptPanelRequest();

  struct Services {
    Scheduler* scheduler = nullptr;  // Scheduler::main()
    TaskWorkspaceFileChooser chooseFile;  // none: the panel never opens
    AppGlossary* glossary = nullptr;      // AppGlossary::shared()
    WorkbenchServices workbench;
  };

  PreviewExportView(ProjectSession& session, Services services, QObject* parent = nullptr);
  ~PreviewExportView() override;

  SubtitleCountBadge::Counts counts() const { return counts_; }
  int lineCount() const { return counts_.lines; }
  int characterCount() const { return counts_.characters; }
  QString badgeLabel() const { return SubtitleCountBadge::accessibilityLabel(counts_); }
  // How many times the badge was counted (a redraw with the same lines and
  // skin counts nothing).
  int badgeCountings() const { return countings_; }
  QString glossaryTitle() const;
  QString scriptTitle() const;
  int findReplaceRequest() const { return findReplaceRequest_; }
  int issueJumpRequest() const { return 0; }
  bool workbenchReviewPresented() const { return workbenchReviewPresented_; }
  ChineseSubtitleReviewView* workbench() const { return workbench_.get(); }
  int workbenchRevision() const { return workbenchRevision_; }
  bool glossaryEditorPresented() const { return glossaryEditor_ != nullptr && glossaryPresented_; }
  GlossaryEditorSheet* glossaryEditor() const { return glossaryPresented_ ? glossaryEditor_.get() : nullptr; }
  bool replacementConfirmationPresented() const { return confirmationPresented_; }

  // The view is shown (the embedded workbench appears with it) or goes.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();

  // The tool buttons; each acts at the scheduler's next turn.
  Q_INVOKABLE void pressGlossary();
  Q_INVOKABLE void pressReferenceScript();
  Q_INVOKABLE void pressFindReplace();

  // Asks first when the review holds edits; then the panel, then the
  // session's replacement with the chosen file.
  void chooseNewReferenceScript();
  // The confirmation's "更换" and "取消" (or its dismissal).
  Q_INVOKABLE void confirmReplacement();
  Q_INVOKABLE void cancelReplacement();
  // The sheet closed itself.
  Q_INVOKABLE void closeGlossaryEditor();

 Q_SIGNALS:
  void badgeChanged();
  void glossaryChanged();
  void scriptTitleChanged();
  void findReplaceRequestChanged();
  void workbenchChanged();
  void glossaryEditorChanged();
  void replacementConfirmationChanged();

 private:
  struct WorkbenchDeleter {
    void operator()(ChineseSubtitleReviewView* view) const;
  };

  void refreshBadge();
  void buildWorkbench();
  void runPanel();
  bool reviewHoldsEdits() const;
  Scheduler& scheduler() const;

  QPointer<ProjectSession> session_;
  Services services_;
  std::optional<SubtitleCountBadge> badge_;
  SubtitleCountBadge::Counts counts_;
  int countings_ = 0;
  int findReplaceRequest_ = 0;
  bool workbenchReviewPresented_ = true;
  std::unique_ptr<ChineseSubtitleReviewView, WorkbenchDeleter> workbench_;
  int workbenchRevision_ = 0;
  bool appeared_ = false;
  std::unique_ptr<GlossaryEditorSheet> glossaryEditor_;
  bool glossaryPresented_ = false;
  bool confirmationPresented_ = false;
};

}  // namespace vorlane
