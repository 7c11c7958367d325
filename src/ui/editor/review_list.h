#pragma once

#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

// The review list beside or under the video check pane: which layout the
// column takes, the rows' numbers and sizes, the scroll rule that follows
// the current line, and the rows' clicks.
class ReviewList : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vorlane::ChineseSubtitleReviewView* workbench READ workbench WRITE setWorkbench NOTIFY workbenchChanged)
  Q_PROPERTY(bool pointerIsOverSubtitleList READ pointerIsOverSubtitleList WRITE setPointerOverSubtitleList NOTIFY
                 pointerChanged)
  Q_PROPERTY(QString currentDraftId READ currentDraftId NOTIFY currentDraftChanged)
  Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY workbenchChanged)
  Q_PROPERTY(double editorMinimumHeight READ editorMinimumHeight NOTIFY workbenchChanged)
  // The column's layout for the width it is offered (a ColumnLayout value).
  Q_PROPERTY(double offeredWidth READ offeredWidth WRITE setOfferedWidth NOTIFY columnLayoutChanged)
  Q_PROPERTY(int columnLayout READ layoutForOfferedWidth NOTIFY columnLayoutChanged)
  // The rows' play buttons can act: the task has media to play.
  Q_PROPERTY(bool canPlay READ canPlay NOTIFY workbenchChanged)
  // Bumped on every change of the selection: rows re-read `isSelected`.
  Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY selectionRevisionChanged)

 public:
  enum class ColumnLayout { listOnly, stacked, sideBySide };
  Q_ENUM(ColumnLayout)
  // Portrait media sits beside the list from this offered width on.
  static constexpr double kSideBySideWidth = 820;

  explicit ReviewList(QObject* parent = nullptr);

  static ColumnLayout columnLayout(const std::optional<MediaProbe::Info>& mediaInfo, double offeredWidth);
  Q_INVOKABLE int layoutFor(double offeredWidth) const;
  double offeredWidth() const { return offeredWidth_; }
  void setOfferedWidth(double width);
  int layoutForOfferedWidth() const { return layoutFor(offeredWidth_); }
  // "%02d" of the row's position + 1.
  Q_INVOKABLE static QString rowNumber(int index) { return QString::asprintf("%02d", index + 1); }

  ChineseSubtitleReviewView* workbench() const { return workbench_; }
  void setWorkbench(ChineseSubtitleReviewView* workbench);
  bool pointerIsOverSubtitleList() const { return pointerOver_; }
  void setPointerOverSubtitleList(bool over);
  // Computed once per change of the current line, for every row.
  QString currentDraftId() const { return current_ ? current_->toString(QUuid::WithoutBraces) : QString(); }
  bool showsBanner() const;
  // Bilingual rows keep room for the translation.
  double editorMinimumHeight() const;
  int selectionRevision() const { return selectionRevision_; }
  bool canPlay() const;
  Q_INVOKABLE bool isSelected(const QString& id) const;

  // A click on a row: Shift extends the selection, otherwise the row alone.
  Q_INVOKABLE void tapRow(const QString& id, bool shift);
  // The same, with Shift as the pointer event that made the tap carried it.
  Q_INVOKABLE void tapRowNow(const QString& id);
  // Keeps a row's item among its siblings in the order of the lines: a list
  // builds rows as they scroll into view and adds each after the others,
  // and Tab follows the items' order.
  Q_INVOKABLE void keepInReadingOrder(QQuickItem* row) const;
  // The row's play button: always from the line's start; nothing without media.
  Q_INVOKABLE void playRow(const QString& id);

 Q_SIGNALS:
  void workbenchChanged();
  void pointerChanged();
  void currentDraftChanged();
  void selectionRevisionChanged();
  void columnLayoutChanged();
  // Centre this row, without animation.
  void scrollRequested(int row);

 private:
  void currentMayHaveChanged();

  QPointer<ChineseSubtitleReviewView> workbench_;
  bool pointerOver_ = false;
  int selectionRevision_ = 0;
  double offeredWidth_ = 0;
  std::optional<QUuid> current_;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace vorlane
