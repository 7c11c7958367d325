#pragma once

// The import screen's state: the drop target (hover and drag looks), the
// three file slots, the glossary summary and the start button. It stores
// nothing of the task: files go to the workspace or the session, which
// decide where they belong; everything shown is read from the session.

#include "ui/main_window/file_slot.h"
#include "ui/main_window/glossary_editor_sheet.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

class AppGlossary;
class ModelController;
class ProjectSession;
class TaskWorkspace;

class DropZone : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the stage host for its session")
  Q_PROPERTY(bool canStart READ canStart NOTIFY startChanged)
  Q_PROPERTY(QString startTitle READ startTitle NOTIFY startChanged)
  // While the start waits for the recognition models: what their check or
  // download is doing, or why it failed; empty once they are ready.
  Q_PROPERTY(QString modelStatus READ modelStatus NOTIFY startChanged)
  // The models' check failed and can be tried again.
  Q_PROPERTY(bool canRetryModels READ canRetryModels NOTIFY startChanged)
  Q_PROPERTY(bool isTargeted READ isTargeted WRITE setTargeted NOTIFY dropLookChanged)
  Q_PROPERTY(bool hoveredDrop READ hoveredDrop WRITE setHoveredDrop NOTIFY dropLookChanged)
  Q_PROPERTY(bool highlighted READ highlighted NOTIFY dropLookChanged)
  Q_PROPERTY(QString prompt READ prompt NOTIFY dropLookChanged)
  Q_PROPERTY(QString dropSymbol READ dropSymbol NOTIFY dropLookChanged)
  Q_PROPERTY(double borderWidth READ borderWidth NOTIFY dropLookChanged)
  Q_PROPERTY(bool borderDashed READ borderDashed NOTIFY dropLookChanged)
  // Each slot: title, value, detail, hasContent, and its colours at rest
  // ("look") and hovered ("hoverLook").
  Q_PROPERTY(QVariantList slots READ slotList NOTIFY slotsChanged)
  Q_PROPERTY(QVariantMap dropLook READ dropSurfaceLook NOTIFY dropLookChanged)
  Q_PROPERTY(QVariantMap headerLook READ headerLook NOTIFY dropLookChanged)
  Q_PROPERTY(QString glossarySummary READ glossarySummary NOTIFY glossaryChanged)
  // The glossary editor while it is presented, else null.
  Q_PROPERTY(vorlane::GlossaryEditorSheet* glossaryEditor READ glossaryEditor NOTIFY glossaryEditorChanged)
  // The application's own icon under the resources folder ("vorlane.png");
  // empty when it is not there, and the mark draws nothing.
  Q_PROPERTY(QUrl appIcon READ appIcon CONSTANT)

 public:
  // Where the screen hands things on.
  struct Services {
    // TaskWorkspace::importFiles(paths, into: session).
    std::function<void(const QStringList& paths, ProjectSession& session)> importFiles;
    // The session's choose-files panel: `kind` "media", "script",
    // "subtitle" or none; without a completion the session assigns the
    // chosen file itself.
    std::function<void(ProjectSession& session, const std::optional<QString>& kind,
                       std::function<void(const QStringList&)> completion)>
        presentOpenPanel;
    // ProjectSession::start().
    std::function<void(ProjectSession& session)> start;
    // isLocalE2ETestEnvironment().
    std::function<bool()> localTestEnvironment;
    // The interface's alert sound (the glossary sheet's refused add);
    // the system's when empty.
    std::function<void()> beep;
  };

  static const QStringList& slotKinds();  // media, script, subtitle
  // The application's receivers: the workspace's importFiles and
  // choose-files panel, and the session's start.
  static Services workspaceServices(TaskWorkspace& workspace);

  DropZone(ProjectSession& session, ModelController* models, AppGlossary& glossary, Services services,
           QObject* parent = nullptr);
  ~DropZone() override;

  bool canStart() const;
  QString startTitle() const;
  QString modelStatus() const;
  bool canRetryModels() const;
  bool isTargeted() const { return targeted_; }
  bool hoveredDrop() const { return hovered_; }
  void setTargeted(bool on);
  void setHoveredDrop(bool on);
  bool highlighted() const { return targeted_ || hovered_; }
  QString prompt() const;
  QString dropSymbol() const;
  double borderWidth() const { return targeted_ ? 2 : 1.4; }
  bool borderDashed() const { return !targeted_; }
  FileSlotContent slotContent(int index) const;
  QVariantList slotList() const;
  QString glossarySummary() const;
  static QUrl appIcon();
  GlossaryEditorSheet* glossaryEditor() const { return glossaryEditor_.get(); }

  // The drop surface's colours for the current highlight and drag state:
  // fill (three stops when highlighted, else two), border, rim, inner line,
  // icon disc, symbol, prompt and formats inks.
  QVariantMap dropSurfaceLook() const;
  // A slot's colours while hovered or not (tile, symbol, inks, border,
  // gradient, shadow radius and offset).
  QVariantMap slotLook(int index, bool hovering) const;
  // The capability capsules' and the app mark's colours.
  QVariantMap headerLook() const;

  // Dropped URLs in drop order; items that are no local file are skipped,
  // and the workspace is called even when nothing is left.
  Q_INVOKABLE void handleDrop(const QList<QUrl>& urls);
  // A click on the drop target: any kind, several files, to the workspace.
  Q_INVOKABLE void chooseFiles();
  // A click on slot `index`: that kind only, one file, into the session.
  Q_INVOKABLE void chooseSlot(int index);
  // The start button; refused unless canStart.
  Q_INVOKABLE void start();
  // Checks and downloads the models again after a failure.
  Q_INVOKABLE void retryModels();
  // "管理词库…": a fresh sheet (empty draft, no message); its dismissal
  // drops it.
  Q_INVOKABLE void presentGlossaryEditor();

 Q_SIGNALS:
  void startChanged();
  void dropLookChanged();
  void slotsChanged();
  void glossaryChanged();
  void glossaryEditorChanged();

 private:
  QPointer<ProjectSession> session_;
  QPointer<ModelController> models_;
  QPointer<AppGlossary> glossary_;
  Services services_;
  bool targeted_ = false;
  bool hovered_ = false;
  std::unique_ptr<GlossaryEditorSheet> glossaryEditor_;
};

}  // namespace vorlane
