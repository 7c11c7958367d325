#pragma once

// The task centre: every saved task of the account (or the trash), searched
// by name or media file, with open, rename, reveal, trash, restore and
// permanent delete per task, and the selection, "全选" and clear-all bulk
// actions behind one confirmation. No action touches a media file. Made
// afresh each time the sheet opens. Main thread only.

#include "workspace/task_workspace.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace vorlane {

class Clock;
class FileRevealer;
class Scheduler;

// The rows the list shows, built as they scroll in.
class TaskCenterRowList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the task centre's list")

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    TitleRole,
    FactsRole,
    OpenTitleRole,
    HasMediaRole,
    SelectedRole,
    RenamingRole,
  };
  using Row = TaskWorkspace::Session;

  explicit TaskCenterRowList(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  std::function<QVariant(const ProjectSession&, int role)> describe;
  void reset(std::vector<Row> rows);
  void refreshAll();
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

class TaskCenterView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the top bar when the sheet opens")
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY listChanged)
  Q_PROPERTY(bool showsTrash READ showsTrash WRITE setShowsTrash NOTIFY listChanged)
  Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
  Q_PROPERTY(bool confirmsClearAll READ confirmsClearAll NOTIFY alertChanged)
  Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY alertChanged)
  Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged)
  Q_PROPERTY(QString alertButton READ alertButton NOTIFY alertChanged)
  Q_PROPERTY(vorlane::TaskCenterRowList* rows READ rows CONSTANT)
  Q_PROPERTY(int rowCount READ rowCount NOTIFY listChanged)
  Q_PROPERTY(QString title READ title NOTIFY listChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY listChanged)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY listChanged)
  Q_PROPERTY(bool showsTrashNote READ showsTrashNote NOTIFY listChanged)
  Q_PROPERTY(QString trashChipTitle READ trashChipTitle NOTIFY listChanged)
  Q_PROPERTY(bool canEmptyTrash READ canEmptyTrash NOTIFY listChanged)
  Q_PROPERTY(bool canCreateTask READ canCreateTask NOTIFY listChanged)
  Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY selectionChanged)
  Q_PROPERTY(QString renamingID READ renamingID NOTIFY renameChanged)
  Q_PROPERTY(QString renameText READ renameText WRITE setRenameText NOTIFY renameChanged)
  Q_PROPERTY(QString confirmsTrashID READ confirmsTrashID NOTIFY rowAlertChanged)
  Q_PROPERTY(QString confirmsDeleteID READ confirmsDeleteID NOTIFY rowAlertChanged)
  Q_PROPERTY(QString renameDialogID READ renameDialogID NOTIFY rowAlertChanged)

 public:
  struct Services {
    Clock* clock = nullptr;           // the workspace's scheduler clock
    FileRevealer* revealer = nullptr;  // the desktop's file manager
    // Sets the presenter's flag false (the sheet closes).
    std::function<void()> dismiss;
  };

  // Search: trimmed, case-insensitive containment in the display title or
  // the media file's name; an empty query keeps the list as it is.
  static std::vector<TaskWorkspace::Session> filteredSessions(const std::vector<TaskWorkspace::Session>& sessions,
                                                              const QString& searchText);

  TaskCenterView(TaskWorkspace& workspace, Services services, QObject* parent = nullptr);

  QString searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  bool showsTrash() const { return showsTrash_; }
  void setShowsTrash(bool on);
  bool selectionMode() const { return selectionMode_; }
  int selectedCount() const { return static_cast<int>(selected_.size()); }
  bool isSelected(const QUuid& id) const { return selected_.contains(id); }
  bool confirmsClearAll() const { return confirmsClearAll_; }
  QString alertTitle() const;
  QString alertMessage() const;
  QString alertButton() const;
  TaskCenterRowList* rows() { return &rows_; }
  int rowCount() const { return rows_.rowCount(); }
  std::vector<TaskWorkspace::Session> filteredSessions() const;
  QString title() const { return showsTrash_ ? QStringLiteral("废纸篓") : QStringLiteral("任务中心"); }
  QString subtitle() const;
  QString emptyMessage() const;
  bool showsTrashNote() const { return showsTrash_ && searchText_.isEmpty(); }
  QString trashChipTitle() const;
  bool canEmptyTrash() const;
  bool canCreateTask() const;
  QString selectionTitle() const { return selectionMode_ ? QStringLiteral("删除") : QStringLiteral("选择"); }

  // Header.
  Q_INVOKABLE void newTask();
  Q_INVOKABLE void pressSelection();
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void pressClear();
  Q_INVOKABLE void confirmClearAll();
  Q_INVOKABLE void cancelClearAll();
  Q_INVOKABLE void close();
  void performClearAll();

  // Rows, by task id.
  Q_INVOKABLE void toggleSelection(const QString& id);
  Q_INVOKABLE void open(const QString& id);
  Q_INVOKABLE void doubleClicked(const QString& id);
  Q_INVOKABLE void restore(const QString& id);
  Q_INVOKABLE void revealMedia(const QString& id);
  Q_INVOKABLE void askMoveToTrash(const QString& id);
  Q_INVOKABLE void askDeletePermanently(const QString& id);
  Q_INVOKABLE void answerRowAlert(bool confirmed);
  // In-place rename: a click on the title starts it; Return or the focus
  // leaving commits once.
  Q_INVOKABLE void startRenaming(const QString& id);
  Q_INVOKABLE void commitRename();
  QString renamingID() const { return renaming_.isNull() ? QString() : renaming_.toString(QUuid::WithoutBraces); }
  QString renameText() const { return renameText_; }
  void setRenameText(const QString& text);
  // The "重命名…" dialog: opened with the start text; "保存" with the text.
  Q_INVOKABLE void presentRenameAlert(const QString& id);
  Q_INVOKABLE QString renameDialogText() const { return renameDialogText_; }
  Q_INVOKABLE void answerRenameAlert(bool save, const QString& text);
  QString confirmsTrashID() const { return idText(confirmsTrash_); }
  QString confirmsDeleteID() const { return idText(confirmsDelete_); }
  QString renameDialogID() const { return idText(renameDialog_); }

 Q_SIGNALS:
  void listChanged();
  void selectionChanged();
  void alertChanged();
  void renameChanged();
  void rowAlertChanged();
  // The rename field wants the keyboard focus (one turn after the click).
  void renameFocusRequested();

 private:
  static QString idText(const QUuid& id) { return id.isNull() ? QString() : id.toString(QUuid::WithoutBraces); }
  TaskWorkspace::Session find(const QString& id) const;
  QVariant describe(const ProjectSession& session, int role) const;
  void refresh();
  void clearSelection();
  QDateTime now() const;

  QPointer<TaskWorkspace> workspace_;
  Services services_;
  TaskCenterRowList rows_;
  QString searchText_;
  bool showsTrash_ = false;
  bool selectionMode_ = false;
  QSet<QUuid> selected_;
  bool confirmsClearAll_ = false;
  QUuid renaming_;
  QString renameText_;
  QUuid confirmsTrash_;
  QUuid confirmsDelete_;
  QUuid renameDialog_;
  QString renameDialogText_;
};

}  // namespace vorlane
