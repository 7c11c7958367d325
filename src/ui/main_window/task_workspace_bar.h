#pragma once

// The task tabs of the top bar: one tab per open task that holds content,
// all of one width, then "+" for a new task, and once ever the coachmark
// that explains parallel tasks. The tabs only show and change which tasks
// are open and which is selected; no tab ever deletes a task. Main thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class TaskWorkspace;
class UserDefaults;

class TaskWorkspaceBar : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the top bar for its workspace")
  // The width measured inside the strip's insets (W).
  Q_PROPERTY(double measuredWidth READ measuredWidth WRITE setMeasuredWidth NOTIFY layoutChanged)
  Q_PROPERTY(int tabWidth READ tabWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool showsTitles READ showsTitles NOTIFY layoutChanged)
  // Each tab: id, number, title, selected, closeLabel, accessibleName.
  Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
  Q_PROPERTY(int tabCount READ tabCount NOTIFY tabsChanged)
  Q_PROPERTY(bool atLimit READ atLimit NOTIFY tabsChanged)
  Q_PROPERTY(QString addTooltip READ addTooltip NOTIFY tabsChanged)
  Q_PROPERTY(QString addAccessibleName READ addAccessibleName NOTIFY tabsChanged)
  Q_PROPERTY(bool coachmarkPresented READ coachmarkPresented NOTIFY coachmarkChanged)

 public:
  static constexpr const char* coachmarkKey = "didShowParallelTaskCoachmarkV2";
  static constexpr int addButtonWidth = 46;
  static constexpr int maximumTabWidth = 210;
  static constexpr int titleWidth = 190;

  // `defaults` none: the standard user defaults.
  explicit TaskWorkspaceBar(TaskWorkspace& workspace, UserDefaults* defaults = nullptr, QObject* parent = nullptr);

  // The width rule: (W − 46, floored at 0) ÷ max(n, 1), whole points, at most 210.
  static int tabWidthFor(double measuredWidth, int tabCount);
  // "关闭任务 3标签，项目不会删除".
  static QString closeLabel(int taskNumber);
  // The close button acts and shows only on a hovered or selected tab.
  static bool closeButtonActive(bool hovered, bool selected) { return hovered || selected; }

  double measuredWidth() const { return measuredWidth_; }
  void setMeasuredWidth(double width);
  int tabWidth() const { return tabWidthFor(measuredWidth_, tabCount()); }
  bool showsTitles() const { return tabWidth() >= titleWidth; }
  QVariantList tabs() const { return tabs_; }
  int tabCount() const { return static_cast<int>(tabs_.size()); }
  bool atLimit() const;
  QString addTooltip() const;
  QString addAccessibleName() const;
  bool coachmarkPresented() const { return !didShowCoachmark_; }

  // Selects the tab's task (never animated).
  Q_INVOKABLE void select(const QString& id);
  // Closes the tab; the task stays in the task centre (a blank one goes).
  Q_INVOKABLE void close(const QString& id);
  // "+".
  Q_INVOKABLE void newTask();
  // "知道了", or any other dismissal of the coachmark.
  Q_INVOKABLE void dismissCoachmark();

  // Rebuilds the tab list from the workspace.
  void refresh();

 Q_SIGNALS:
  void layoutChanged();
  void tabsChanged();
  void coachmarkChanged();

 private:
  QPointer<TaskWorkspace> workspace_;
  UserDefaults& defaults_;
  double measuredWidth_ = 0;
  QVariantList tabs_;
  bool didShowCoachmark_ = false;
};

}  // namespace vorlane
