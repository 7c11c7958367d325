#pragma once

#include "ui/workbench/subtitle_review_draft.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The workbench's lines as QML sees them. A new list is applied as the
// row changes that lead to it, matched by id (removals, moves, insertions,
// changed data); the model never resets on an edit, so a row being typed in
// keeps its delegate, focus and caret.
class SubtitleReviewDraftListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench owns its line lists")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    TextRole,
    StartRole,
    EndRole,
    SourceIndexRole,
    TrackRole,
    HasStyleOverrideRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const SubtitleReviewDrafts& drafts() const { return rows_; }
  void setDrafts(const SubtitleReviewDrafts& drafts);

 Q_SIGNALS:
  void countChanged();

 private:
  SubtitleReviewDrafts rows_;
};

}  // namespace vorlane
