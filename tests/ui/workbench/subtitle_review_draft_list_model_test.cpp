#include "ui/workbench/subtitle_review_draft_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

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

// A style given to many lines at once: each run of changed rows is one
// change, and rows whose fields are equal report nothing.
TEST(SubtitleReviewDraftListModel, ChangedRowsArriveAsOneChangePerRun) {
  SubtitleReviewDraftListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  SubtitleReviewDrafts drafts = lines(8);
  model.setDrafts(drafts);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

  FCPXMLGenerator::Style style;
  style.posX = 12;
  for (int row : {1, 2, 3, 5, 7}) drafts[row].setStyleOverride(style);
  drafts[6].setText(drafts[6].text());  // written, but equal
  model.setDrafts(drafts);
  ASSERT_EQ(changed.count(), 3);
  const std::vector<std::pair<int, int>> runs = {{1, 3}, {5, 5}, {7, 7}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(changed[i][0].toModelIndex().row(), runs[i].first);
    EXPECT_EQ(changed[i][1].toModelIndex().row(), runs[i].second);
  }
  EXPECT_TRUE(model.data(model.index(3), SubtitleReviewDraftListModel::HasStyleOverrideRole).toBool());
  EXPECT_FALSE(model.data(model.index(4), SubtitleReviewDraftListModel::HasStyleOverrideRole).toBool());
  EXPECT_EQ(inserted.count(), 0);
}

}  // namespace

namespace {

// The preview key is kept with the line's fields: every write that changes
// what the preview draws gives a new one, a copy keeps its own, and fields
// the preview does not draw keep it.
TEST(SubtitleReviewDraft, ThePreviewKeyFollowsEveryWrite) {
  SubtitleReviewDraft base(u"你好世界"_s, 1, 2, 0);
  base.setCharStyles({CharStyleSpan(1, 9, 1.2)});  // reaches past the text: limited when staged
  const std::uint64_t key = base.previewKey();
  EXPECT_EQ(key, base.item(false).previewKey());
  EXPECT_EQ(base.item(false).charStyles, std::vector<CharStyleSpan>{CharStyleSpan(1, 3, 1.2)});

  FCPXMLGenerator::Style moved;
  moved.posY = -200;
  struct Case {
    const char* name;
    std::function<void(SubtitleReviewDraft&)> write;
    bool changesKey;
  };
  const std::vector<Case> cases = {
      {"text", [](SubtitleReviewDraft& d) { d.setText(u"你好"_s); }, true},
      {"start", [](SubtitleReviewDraft& d) { d.setStart(1.5); }, true},
      {"end", [](SubtitleReviewDraft& d) { d.setEnd(3); }, true},
      {"style", [&](SubtitleReviewDraft& d) { d.setStyleOverride(moved); }, true},
      {"spans", [](SubtitleReviewDraft& d) { d.setCharStyles({}); }, true},
      {"source index", [](SubtitleReviewDraft& d) { d.setSourceIndex(4); }, false},
      {"translation source", [](SubtitleReviewDraft& d) { d.setTranslationSourceText(u"你好世界"_s); }, false},
      {"id", [](SubtitleReviewDraft& d) { d.setId(QUuid::createUuid()); }, false},
  };
  for (const Case& c : cases) {
    SubtitleReviewDraft copy = base;
    c.write(copy);
    EXPECT_EQ(copy.previewKey(), copy.item(false).previewKey()) << c.name;
    EXPECT_EQ(copy.previewKey() != key, c.changesKey) << c.name;
    EXPECT_EQ(base.previewKey(), key) << c.name;
  }
  // A line written twice in place (not shared) still drops the key it had.
  SubtitleReviewDraft own(u"一"_s, 0, 1);
  const std::uint64_t first = own.previewKey();
  own.setText(u"二"_s);
  EXPECT_NE(own.previewKey(), first);
  own.setText(u"一"_s);
  EXPECT_EQ(own.previewKey(), first);
}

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
