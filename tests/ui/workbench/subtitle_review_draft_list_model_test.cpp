#include "ui/workbench/subtitle_review_draft_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

SubtitleReviewDrafts lines(int count) {
  SubtitleReviewDrafts result;
  for (int i = 0; i < count; ++i) result.append(SubtitleReviewDraft(QString::number(i), i, i + 1, i));
  return result;
}

TEST(SubtitleReviewDraftListModel, EditsArriveAsRowChangesNeverAsAReset) {
  SubtitleReviewDraftListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  SubtitleReviewDrafts drafts = lines(5);
  model.setDrafts(drafts);
  ASSERT_EQ(model.rowCount(), 5);

  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  // Typing in line 2: one data change at its row.
  drafts[2].setText(u"改"_s);
  model.setDrafts(drafts);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
  EXPECT_EQ(model.data(model.index(2), SubtitleReviewDraftListModel::TextRole).toString(), u"改"_s);

  // A split: a new line after line 2.
  drafts.insert(3, SubtitleReviewDraft(u"新"_s, 2.5, 3, 2));
  model.setDrafts(drafts);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 3);

  // Deleting lines 0 and 1, then moving the last to the top.
  drafts.remove(0, 2);
  model.setDrafts(drafts);
  EXPECT_EQ(removed.count(), 1);
  drafts.move(drafts.size() - 1, 0);
  model.setDrafts(drafts);
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(changed.count(), 1);

  for (int row = 0; row < drafts.size(); ++row)
    EXPECT_EQ(model.data(model.index(row), SubtitleReviewDraftListModel::IdRole).toString(),
              drafts[row].id().toString(QUuid::WithoutBraces));
  EXPECT_EQ(resets.count(), 0);

  // A new load (every id new) replaces every row, still without a reset.
  model.setDrafts(lines(2));
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(resets.count(), 0);
}

}  // namespace

namespace {

TEST(SubtitleReviewDraft, EveryNewLineHasItsOwnRandomID) {
  QSet<QUuid> ids;
  for (int i = 0; i < 10'000; ++i) {
    const SubtitleReviewDraft draft;
    EXPECT_EQ(draft.id().version(), QUuid::Random);
    EXPECT_EQ(draft.id().variant(), QUuid::DCE);
    ids.insert(draft.id());
  }
  EXPECT_EQ(ids.size(), 10'000);
}

}  // namespace
