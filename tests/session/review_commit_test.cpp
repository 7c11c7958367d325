/*
 * Commits edited subtitle lines to a ProjectSession through applyReviewedItems() and checks what
 * is adjusted, refused, written and announced. The fixture gives each test a new session, and its
 * commit() helper turns the session's error message into a yes or no. Within a test the state
 * carries over, so a later commit is compared with what the earlier ones stored. Report marks and
 * translations are followed through deleted, split and edited lines, and confirmed lines through
 * to the glossary.
 */
#include "core/pipeline.h"
#include "core/user_defaults.h"
#include "session_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;

namespace {

class ReviewCommitTest : public test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session = makeSession();
  }
  std::vector<int> identity(std::size_t count) {
    std::vector<int> indices(count);
    for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<int>(i);
    return indices;
  }
  // Commits the lines as their own numbering; true when accepted.
  bool commit(const std::vector<SubtitleItem>& lines, bool confirm = true,
              std::optional<QStringList> translations = std::nullopt) {
    // The verdict below is read from the error message, so one left by an earlier refusal would
    // make an accepted commit look refused.
    session->setErrorMessage(std::nullopt);
    session->applyReviewedItems(lines, identity(lines.size()), confirm, translations);
    return !session->errorMessage().has_value();
  }
  // Destroyed after TearDown() but before the base fixture's members, so those outlive the
  // session.
  std::unique_ptr<ProjectSession> session;
};

TEST_F(ReviewCommitTest, GapsUnderASecondCloseAndLinesRunningIntoTheNextAreCut) {
  // The gap of 0.5 s closes by stretching the first line from 2 to 2.5, where the second starts.
  // In the overlap further down, the end goes back from 3 to 2.5 instead.
  ASSERT_TRUE(commit({line(u"一"_s, 0, 2), line(u"二"_s, 2.5, 4)}));
  EXPECT_EQ(session->items()[0].end, 2.5);
  ASSERT_TRUE(commit({line(u"一"_s, 0, 2), line(u"二"_s, 3, 4)}));
  EXPECT_EQ(session->items()[0].end, 2);  // exactly 1 s: kept
  ASSERT_TRUE(commit({line(u"一"_s, 0, 3), line(u"二"_s, 2.5, 4)}));
  EXPECT_EQ(session->items()[0].end, 2.5);
  EXPECT_TRUE(session->chineseConfirmed());
}

TEST_F(ReviewCommitTest, TheFirstProblemIsRefusedInChinese) {
  session->mediaInfo = MediaProbe::Info(60);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<SubtitleItem> lines;
    const char16_t* message;
  };
  // Equal starts are refused as an overlap, since cutting the first line back to 1 would leave it
  // no length. In the fourth case both lines are wrong, and the message is the one for the first.
  // Ordered comparisons with NaN are false, so a check for start >= end alone would let the NaN
  // end through.
  const Case cases[] = {
      {{}, u"至少需要保留一条中文字幕"},
      {{line(u"一"_s, 1, 2), line(u"二"_s, 1, 3)}, u"第 2 条与上一条时间重叠，请调整入点"},
      {{line(u"一"_s, 0, 1), line(u"   "_s, 1, 2), line(u"三"_s, 2, 3)}, u"中文字幕不能为空，请补全后再确认"},
      {{line(u"  "_s, 0, 1), line(u"二"_s, 1.5, 0.5)}, u"中文字幕不能为空，请补全后再确认"},
      {{line(u"一"_s, -0.1, 1)}, u"第 1 条的入点必须早于出点"},
      {{line(u"一"_s, 0, 1), line(u"二"_s, 1, nan)}, u"第 2 条的入点必须早于出点"},
      {{line(u"一"_s, 0, 1), line(u"二"_s, 59, 60.3)}, u"第 2 条的出点超过了媒体总时长"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(commit(c.lines));
    EXPECT_EQ(session->errorMessage(), QString::fromUtf16(c.message));
  }
  // The media lasts 60 s: an end 0.2 s past it is accepted, while 0.3 s in the table is refused.
  EXPECT_TRUE(commit({line(u"一"_s, 59, 60.2)}));

  // A source-index count that differs is the empty-list refusal.
  session->setErrorMessage(std::nullopt);
  // Called directly because commit() always sends one index per line.
  session->applyReviewedItems({line(u"一"_s, 0, 1)}, {0, 1}, true, std::nullopt);
  EXPECT_EQ(session->errorMessage(), u"至少需要保留一条中文字幕"_s);
}

TEST_F(ReviewCommitTest, ARefusalWritesOnlyTheMessage) {
  session->setItems({line(u"一"_s, 0, 1)});
  session->setEnglish(QStringList{u"one"_s});
  session->setExportedURLs({u"/out/a.srt"_s});
  PipelineQualityReport report;
  report.suspects = {1};
  session->setReport(report);
  session->setChineseConfirmed(true);
  int writes = 0;
  // Connected after the setters above, so their own signals are not counted. The flag is true and
  // the commit below passes false, so accepting it would show up here.
  for (auto signal : {&ProjectSession::itemsChanged, &ProjectSession::englishChanged, &ProjectSession::reportChanged,
                      &ProjectSession::exportedURLsChanged, &ProjectSession::chineseConfirmedChanged,
                      &ProjectSession::previewIndexChanged, &ProjectSession::exportSuccessMessageChanged})
    QObject::connect(session.get(), signal, session.get(), [&writes] { ++writes; });
  const int generation = session->exportSuccessGeneration;
  EXPECT_FALSE(commit({line(u"一"_s, 2, 1)}, false));
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(session->exportSuccessGeneration, generation);
}

TEST_F(ReviewCommitTest, UnchangedLinesWriteOnlyTheFlagAndTinyMovesAreNoChange) {
  session->setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  session->setExportedURLs({u"/out/a.srt"_s});
  PipelineQualityReport report;
  report.suspects = {2};
  report.suspectRanges = {{1, 2}};
  session->setReport(report);
  QSignalSpy items(session.get(), &ProjectSession::itemsChanged);
  QSignalSpy confirmed(session.get(), &ProjectSession::chineseConfirmedChanged);
  QSignalSpy reports(session.get(), &ProjectSession::reportChanged);
  // Neither difference counts: the spaces around 一 are ignored and the start moves by 0.4 ms. The
  // confirmed flag is the one write seen.
  ASSERT_TRUE(commit({line(u" 一 "_s, 0, 1), line(u"二"_s, 1.0004, 2)}));
  EXPECT_EQ(items.count(), 0);
  EXPECT_EQ(confirmed.count(), 1);
  EXPECT_EQ(session->exportedURLs().size(), 1);

  const int generation = session->exportSuccessGeneration;
  // The start is compared with the stored 1, not with 1.0004, since the commit before wrote no
  // items. A move of 1 ms counts as a change, which clears the exported files and raises the
  // generation.
  ASSERT_TRUE(commit({line(u"一"_s, 0, 1), line(u"二"_s, 1.001, 2)}));
  EXPECT_EQ(items.count(), 1);
  EXPECT_EQ(session->items()[1].start, 1.001);
  EXPECT_TRUE(session->exportedURLs().isEmpty());
  EXPECT_EQ(session->exportSuccessGeneration, generation + 1);
  EXPECT_EQ(reports.count(), 0);  // same numbering: the report stays
  EXPECT_EQ(session->report()->suspectRanges.size(), 1u);
}

TEST_F(ReviewCommitTest, FieldsAreWrittenInOrder) {
  session->setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2), line(u"三"_s, 2, 3)});
  session->setPreviewIndex(2);
  session->setReport(PipelineQualityReport());
  QStringList order;
  const std::pair<void (ProjectSession::*)(), const char16_t*> signals[] = {
      {&ProjectSession::englishChanged, u"english"},   {&ProjectSession::itemsChanged, u"items"},
      {&ProjectSession::exportedURLsChanged, u"export"}, {&ProjectSession::previewIndexChanged, u"preview"},
      {&ProjectSession::reportChanged, u"report"},     {&ProjectSession::chineseConfirmedChanged, u"confirmed"}};
  for (const auto& [signal, name] : signals)
    QObject::connect(session.get(), signal, session.get(), [&order, name = QString::fromUtf16(name)] { order << name; });
  // The middle line is deleted, so the sources are {0, 2}. Preview index 2 would lie past the two
  // remaining lines and becomes 1.
  session->applyReviewedItems({line(u"一"_s, 0, 1), line(u"三"_s, 2, 3)}, {0, 2}, true, QStringList{u"a"_s, u"b"_s});
  // Comparing the whole list also shows that each signal fires exactly once.
  EXPECT_EQ(order, (QStringList{u"english"_s, u"items"_s, u"export"_s, u"preview"_s, u"report"_s, u"confirmed"_s}));
  EXPECT_EQ(session->previewIndex(), 1);
  EXPECT_EQ(session->english(), (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(ReviewCommitTest, TheReportFollowsTheNewNumbering) {
  std::vector<SubtitleItem> five;
  for (int i = 0; i < 5; ++i) five.push_back(line(QString::number(i), i, i + 1));
  session->setItems(five);
  PipelineQualityReport report;
  // suspects and insertions count lines from 1, semanticSuspects and itemIndex from 0, so suspect
  // 2 and semantic suspect 1 mark the same line.
  report.suspects = {2, 4};
  report.insertions = {5};
  report.semanticSuspects = {1, 3};
  report.semanticCorrections = {ContextualASRCorrector::Change(1, u"甲"_s, u"乙"_s),
                                ContextualASRCorrector::Change(3, u"丙"_s, u"丁"_s)};
  report.suspectRanges = {{1, 3}};
  report.anchorRatio = 0.8;
  session->setReport(report);

  // Line 2 deleted.
  session->applyReviewedItems({five[0], five[2], five[3], five[4]}, {0, 2, 3, 4}, true, std::nullopt);
  ASSERT_FALSE(session->errorMessage().has_value());
  const PipelineQualityReport& after = *session->report();
  // Old number 4 is index 3, which moves to index 2, hence number 3. The marks of the deleted line
  // go with it.
  EXPECT_EQ(after.suspects, std::vector<int>{3});
  EXPECT_EQ(after.insertions, std::vector<int>{4});
  EXPECT_EQ(after.semanticSuspects, std::vector<int>{2});
  ASSERT_EQ(after.semanticCorrections.size(), 1u);
  EXPECT_EQ(after.semanticCorrections[0].itemIndex, 2);
  // Ranges are dropped once the numbering changes, whereas a commit with the same numbering keeps
  // them.
  EXPECT_TRUE(after.suspectRanges.empty());
  EXPECT_EQ(after.anchorRatio, 0.8);

  // A split line: both halves carry its marks; a correction goes to the first.
  const PipelineQualityReport split = ProjectSession::remappingReport(report, {0, 1, 1, 2, 3, 4});
  EXPECT_EQ(split.suspects, (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(split.semanticSuspects, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(split.semanticCorrections[0].itemIndex, 1);
  EXPECT_EQ(split.semanticCorrections[1].itemIndex, 4);
}

TEST_F(ReviewCommitTest, TranslationsTravelOnlyWhileTheyBelongToTheirLines) {
  session->setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  session->setEnglish(QStringList{u"one"_s, u"two"_s});
  // Records, line by line, the Chinese text each translation belongs to. A translation is kept
  // while this still matches its line.
  session->setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"一"_s, u"二"_s});
  session->setExportedURLs({u"/out/a.srt"_s});

  // Unchanged text: the translations stay.
  ASSERT_TRUE(commit({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)}));
  EXPECT_EQ(session->english(), (QStringList{u"one"_s, u"two"_s}));

  // A line edited without re-translating: its recorded source no longer
  // matches, so its translation goes, the other line's stays, and the
  // export state is cleared.
  ASSERT_TRUE(commit({line(u"一"_s, 0, 1), line(u"改"_s, 1, 2)}, true, QStringList{u"one"_s, u"two"_s}));
  // The dropped translation leaves an empty entry, so the list stays line for line with the items.
  EXPECT_EQ(session->english(), (QStringList{u"one"_s, QString()}));
  EXPECT_TRUE(session->exportedURLs().isEmpty());

  // Translations that are not line for line with the lines: none is kept.
  session->setEnglish(QStringList{u"one"_s, u"two"_s, u"three"_s});
  session->setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"一"_s, u"改"_s});
  ASSERT_TRUE(commit({line(u"一"_s, 0, 1), line(u"改"_s, 1, 2)}, true, QStringList{u"one"_s, u"two"_s}));
  EXPECT_FALSE(session->english().has_value());

  // Consistent sources, changed text: the translations handed in are taken
  // when there is one per line, none otherwise.
  session->setEnglish(QStringList{u"one"_s, QString()});
  // The second line has neither a translation nor a recorded source, which keeps the two lists
  // consistent.
  session->setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"一"_s, std::nullopt});
  ASSERT_TRUE(commit({line(u"一"_s, 0, 1), line(u"新"_s, 1, 2)}, true, QStringList{u"one"_s, QString()}));
  EXPECT_EQ(session->english(), (QStringList{u"one"_s, QString()}));
  ASSERT_TRUE(commit({line(u"一"_s, 0, 1), line(u"再"_s, 1, 2)}, true, QStringList{u"one"_s}));
  EXPECT_FALSE(session->english().has_value());
}

// Confirming teaches the glossary the names and terms of the lines: titles,
// dictionary names and Latin words, not the everyday words they repeat.
TEST_F(ReviewCommitTest, ConfirmingTeachesTheGlossaryItsNamesOnceAndSavingDoesNot) {
  const std::vector<SubtitleItem> lines{line(u"大家好，今天我们聊聊《三体》"_s, 0, 2),
                                        line(u"今天大家辛苦了，Vorlane 在北京见"_s, 2, 4)};
  // Checks a condition the test rests on: 今天 is found by the wider term search, so its absence
  // from the glossary below shows that confirming leaves it out.
  ASSERT_TRUE(Pipeline::glossaryTerms(lines[0].text + u'\n' + lines[1].text).contains(u"今天"_s))
      << "the prompt takes the repeated words";
  session->setChineseConfirmed(true);
  ASSERT_TRUE(commit(lines, false));
  EXPECT_FALSE(session->chineseConfirmed());
  EXPECT_TRUE(glossary_->entries().empty());

  ASSERT_TRUE(commit(lines, true));
  QStringList learned;
  for (const auto& entry : glossary_->entries()) {
    learned.append(entry.term);
    EXPECT_EQ(entry.source, GlossaryStore::Source::learned);
  }
  // The order of the entries is not under test; sorting by code unit puts the Latin word before
  // the Chinese ones.
  learned.sort();
  EXPECT_EQ(learned, (QStringList{u"Vorlane"_s, u"三体"_s, u"北京"_s}));
  ASSERT_TRUE(commit(lines, true));
  EXPECT_EQ(glossary_->entries().size(), 3u);
}

}  // namespace
