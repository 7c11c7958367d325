/*
 * Runs the line commands of a subtitle workbench and checks what they leave behind in the drafts,
 * the session, the undo history, the playhead and the beeper. The workbench tests fill a session,
 * open a view on it, call a command by draft id or row index and then read the view again. Three
 * free functions, which find a split time, pick a split position and join two texts, are tested
 * without a workbench. Drafts and translations are matched by index, so several tests check that
 * both lists change together.
 */
#include "ui/editor/subtitle_line_commands.h"
#include "ui/workbench/workbench_test_support.h"

#include "ui/timeline/subtitle_review_audio_player.h"

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::line;

namespace {

class LineCommandsTest : public test::WorkbenchTest {
 protected:
  // A workbench over these lines and a 60 s medium.
  SubtitleLineCommands& openLines(std::vector<SubtitleItem> items) {
    // The session gets its media and lines before open(), because the workbench's first drafts
    // come from it.
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60);
    session().setItems(std::move(items));
    return SubtitleLineCommands::of(open());
  }
  const SubtitleReviewDraft& draft(int i) { return view().drafts()[i]; }
  QUuid id(int i) { return draft(i).id(); }
  // Edits that are refused or change nothing must leave this count as it was; the tests use it to
  // tell a real edit from a no-op.
  std::size_t steps() { return view().editHistory().undoStack.size(); }
  double clock() { return view().audioPlayer()->clock()->time(); }
  QStringList texts() {
    QStringList out;
    for (const SubtitleReviewDraft& d : view().drafts()) out << d.text();
    return out;
  }
};

TEST_F(LineCommandsTest, OfGivesTheOneInstanceOfAWorkbench) {
  SubtitleLineCommands& commands = openLines({line(u"一"_s, 0, 1)});
  EXPECT_EQ(&SubtitleLineCommands::of(view()), &commands);
}

// The result is a pair: the end of the left half and the start of the right one. An empty result
// means that the words can't place the seam and the time has to be divided some other way.
TEST(SplitBoundaryFromWords, FollowsTheWordsOrFallsBack) {
  struct Case {
    const char* name;
    QString left, right;
    std::vector<TimedWord> words;
    double start, end;
    std::optional<std::pair<double, double>> expected;
  };
  // A pause of 0.1 s (3.1 to 3.2) is closed by stretching the left half to 3.2, while one of 0.5 s
  // (3.1 to 3.6) stays as a gap. Words that overlap, 3.3 against 3.2, meet at 3.25. A seam at 3.97
  // in a line ending at 4.0 would leave the right half 0.03 s, so it is rejected, as is one 0.02 s
  // after the start. Traditional text matches words in simplified script.
  const std::vector<Case> cases = {
      {"short pause goes left", u"你好"_s, u"世界"_s, {{u"你好"_s, 2.9, 3.1}, {u"世界"_s, 3.2, 3.6}}, 2.8, 4.0,
       std::pair(3.2, 3.2)},
      {"long pause kept", u"你好"_s, u"世界"_s, {{u"你好"_s, 2.9, 3.1}, {u"世界"_s, 3.6, 3.9}}, 2.8, 4.0,
       std::pair(3.1, 3.6)},
      {"overlap meets halfway", u"你好"_s, u"世界"_s, {{u"你好"_s, 2.9, 3.3}, {u"世界"_s, 3.2, 3.5}}, 2.8, 4.0,
       std::pair(3.25, 3.25)},
      {"seam at the end", u"你好"_s, u"世界"_s, {{u"你好"_s, 3.0, 3.97}, {u"世界"_s, 3.97, 3.99}}, 3.0, 4.0,
       std::nullopt},
      {"seam at the start", u"你好"_s, u"世界"_s, {{u"你好"_s, 2.9, 3.0}, {u"世界"_s, 3.02, 3.9}}, 3.0, 4.0,
       std::nullopt},
      {"under half matched", u"你好"_s, u"世界"_s, {{u"别的"_s, 3.0, 3.5}, {u"东西"_s, 3.5, 3.9}}, 3.0, 4.0,
       std::nullopt},
      {"traditional text", u"這個"_s, u"問題"_s, {{u"这个"_s, 2.9, 3.1}, {u"问题"_s, 3.6, 3.9}}, 2.8, 4.0,
       std::pair(3.1, 3.6)},
      {"words outside the line ignored", u"你好"_s, u"世界"_s, {{u"你好"_s, 0.0, 1.0}, {u"世界"_s, 1.0, 2.0}}, 3.0,
       4.0, std::nullopt},
      {"no letters on one side", u"你好"_s, u"！"_s, {{u"你好"_s, 3.0, 3.5}, {u"世界"_s, 3.5, 3.9}}, 3.0, 4.0,
       std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = splitBoundaryFromWords(c.left, c.right, c.words, c.start, c.end);
    // ASSERT, because the lines below dereference c.expected whenever got holds a value.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (!got) continue;
    EXPECT_NEAR(got->first, c.expected->first, 1e-9) << c.name;
    EXPECT_NEAR(got->second, c.expected->second, 1e-9) << c.name;
  }
}

TEST(SplitIndexNearMiddle, TakesTheNearestBreakMark) {
  // The result is a caret position just after the mark: the comma is at index 6, so 7. Distance is
  // counted to the mark itself, which is why the marks at 1 and 3 in the last case tie around 2.
  EXPECT_EQ(splitIndexNearMiddle(u"今天天气很好，我们出去吧"_s, 6), 7);
  // Without a mark the middle passed in comes back unchanged.
  EXPECT_EQ(splitIndexNearMiddle(u"今天天气很好我们出去"_s, 5), 5);
  // A mark that ends the text still counts, so the result can equal the text's length and a caller
  // must be ready for a split with nothing on the right.
  EXPECT_EQ(splitIndexNearMiddle(u"今天天气很好。"_s, 3), 7);
  // Equal distance: the earlier mark.
  EXPECT_EQ(splitIndexNearMiddle(u"a,b,c"_s, 2), 2);
}

// A space goes in when the characters on both sides of the seam are ASCII letters or digits. A
// comma, a Chinese character, an é or a space already there keeps the texts directly joined, and
// an empty side adds nothing.
TEST(JoinedSubtitleText, SpacesOnlyBetweenAsciiLettersAndDigits) {
  EXPECT_EQ(joinedSubtitleText(u"Hello"_s, u"world"_s), u"Hello world"_s);
  EXPECT_EQ(joinedSubtitleText(u"你好"_s, u"世界"_s), u"你好世界"_s);
  EXPECT_EQ(joinedSubtitleText(u"Hello,"_s, u"world"_s), u"Hello,world"_s);
  EXPECT_EQ(joinedSubtitleText(u"abc "_s, u"def"_s), u"abc def"_s);
  EXPECT_EQ(joinedSubtitleText(u"2024"_s, u"年"_s), u"2024年"_s);
  EXPECT_EQ(joinedSubtitleText(u"café"_s, u"au"_s), u"caféau"_s);
  EXPECT_EQ(joinedSubtitleText(QString(), u"def"_s), u"def"_s);
}

// With no cached words the time follows the share of characters: 3 of 10 in a 2 s line is 0.6 s,
// so the seam is at 2.6.
TEST_F(LineCommandsTest, SplitWithoutWordsDividesTimeByCharacters) {
  SubtitleLineCommands& commands = openLines({line(u"一二三四五六七八九十"_s, 2, 4)});
  commands.splitDraft(id(0), 3);
  ASSERT_EQ(view().drafts().size(), 2);
  EXPECT_EQ(texts(), (QStringList{u"一二三"_s, u"四五六七八九十"_s}));
  EXPECT_DOUBLE_EQ(draft(0).end(), 2.6);
  EXPECT_DOUBLE_EQ(draft(1).start(), 2.6);
  EXPECT_EQ(draft(1).end(), 4);
  // Both halves still refer to the same source item.
  EXPECT_EQ(draft(1).sourceIndex(), draft(0).sourceIndex());
  EXPECT_EQ(draft(1).track(), SubtitleReviewDraft::kMainTrack);
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(beeper_.beeps, 0);
  // The edit must also reach the session's copy of the drafts, not just the view.
  ASSERT_TRUE(session().reviewDraftItems());
  EXPECT_EQ(session().reviewDraftItems()->size(), 2u);
}

TEST_F(LineCommandsTest, SplitStoresDisplayTextAndUsesTheWords) {
  // Caret 3 is after the comma. The halves 你好， and 世界。 lose their closing punctuation when stored.
  SubtitleLineCommands& commands = openLines({line(u"你好，世界。"_s, 2.8, 4)});
  // The 0.5 s pause between the words is long enough to survive, so the halves end and start at
  // 3.1 and 3.6 instead of sharing one seam.
  session().cachedWords = {{u"你好"_s, 2.9, 3.1}, {u"世界"_s, 3.6, 3.9}};
  commands.splitDraft(id(0), 3);
  EXPECT_EQ(texts(), (QStringList{u"你好"_s, u"世界"_s}));
  EXPECT_DOUBLE_EQ(draft(0).end(), 3.1);
  EXPECT_DOUBLE_EQ(draft(1).start(), 3.6);
}

TEST_F(LineCommandsTest, SplitRemapsSpansToTheTrimmedHalves) {
  SubtitleLineCommands& commands = openLines({line(u" 你好 世界"_s, 0, 2)});
  SubtitleReviewDrafts drafts = view().drafts();
  // In the untrimmed text 好 is at index 2 and 界 at 5. The left half loses its leading space, so 2
  // becomes 1; the right half starts at 4, so 5 becomes 1.
  CharStyleSpan onHao(2, 1, 1.5);
  CharStyleSpan onJie(5, 1, 2.0);
  drafts[0].setCharStyles({onHao, onJie});
  view().setDrafts(drafts);
  commands.splitDraft(id(0), 4);  // after the inner space
  ASSERT_EQ(texts(), (QStringList{u"你好"_s, u"世界"_s}));
  ASSERT_EQ(draft(0).charStyles().size(), 1u);
  EXPECT_EQ(draft(0).charStyles()[0].offset, 1);
  EXPECT_EQ(draft(0).charStyles()[0].length, 1);
  ASSERT_EQ(draft(1).charStyles().size(), 1u);
  EXPECT_EQ(draft(1).charStyles()[0].offset, 1);
  EXPECT_EQ(draft(1).charStyles()[0].sizeScale, 2.0);
}

TEST_F(LineCommandsTest, RefusedSplitsBeepAndChangeNothing) {
  SubtitleLineCommands& commands = openLines({line(u"你好   "_s, 0, 2), line(u"一"_s, 3, 5),
                                              line(u"短短的"_s, 6, 6.3), line(u"正常的字幕"_s, 7, 9)});
  struct Case {
    int line;
    int offset;
  };
  // In order: a right half of spaces, a caret at the end of a one-character line, a line of 0.3 s,
  // then the two ends of a good line and two offsets outside it.
  const Case cases[] = {{0, 2}, {1, 1}, {2, 1}, {3, 0}, {3, 5}, {3, -1}, {3, 40}};
  int beeps = 0;
  for (const Case& c : cases) {
    commands.splitDraft(id(c.line), c.offset);
    EXPECT_EQ(beeper_.beeps, ++beeps) << c.line << " at " << c.offset;
  }
  // An id that matches no draft is refused with a beep as well.
  commands.splitDraft(QUuid::createUuid(), 1);
  EXPECT_EQ(beeper_.beeps, ++beeps);
  EXPECT_EQ(view().drafts().size(), 4);
  EXPECT_EQ(steps(), 0u);
  EXPECT_FALSE(view().focusedSubtitleEditorID());
}

TEST_F(LineCommandsTest, SplitCaretCountsUtf16UnitsAndSnapsInsideACharacter) {
  SubtitleLineCommands& commands = openLines({line(u"😀你好"_s, 0, 3), line(u"😀你好"_s, 4, 7)});
  commands.splitDraft(id(0), 2);
  EXPECT_EQ(texts().mid(0, 2), (QStringList{u"😀"_s, u"你好"_s}));
  // Time is shared by characters, not UTF-16 units: the emoji is 1 of 3, giving 1.0 s of 3, where
  // 2 of 4 units would give 1.5.
  EXPECT_DOUBLE_EQ(draft(0).end(), 1.0);
  commands.splitDraft(id(2), 1);  // between the emoji's two units: before it, refused
  EXPECT_EQ(beeper_.beeps, 1);
}

TEST_F(LineCommandsTest, SplitKeepsTranslationsParallelAndFocusesTheNewLine) {
  SubtitleLineCommands& commands = openLines({line(u"你好世界"_s, 0, 2), line(u"再见"_s, 3, 4)});
  session().setEnglish(QStringList{u"Hello world"_s, u"Bye"_s});
  view().audioPlayer()->publishClockTime(0.5);
  commands.splitDraft(id(0), 2);
  // The first half keeps the whole translation and the new line gets an empty entry at its index,
  // so that Bye still belongs to 再见.
  EXPECT_EQ(*session().english(), (QStringList{u"Hello world"_s, QString(), u"Bye"_s}));
  // Neither half matches the text that was translated, so no source text is kept for them.
  EXPECT_FALSE(draft(0).translationSourceText());
  EXPECT_FALSE(draft(1).translationSourceText());
  EXPECT_EQ(view().focusedSubtitleEditorID(), id(1));
  EXPECT_EQ(view().focusedSubtitleEditorCursorOffset(), 0);
  EXPECT_TRUE(view().suppressFocusSelection());
  EXPECT_EQ(clock(), 0.5);

  // A shorter translation list is left alone; none stays none.
  session().setEnglish(QStringList{u"Hello"_s});
  commands.splitDraft(id(2), 1);
  EXPECT_EQ(session().english()->size(), 1);
  session().setEnglish(std::nullopt);
  commands.splitDraft(id(1), 1);
  EXPECT_FALSE(session().english());
}

TEST_F(LineCommandsTest, SplitNearTheMiddle) {
  SubtitleLineCommands& commands =
      openLines({line(u"今天天气很好，我们出去吧"_s, 0, 2), line(u"一二三四五六七八"_s, 3, 5),
                 line(u"今天天气很好。"_s, 6, 8), line(u"短"_s, 9, 10), line(u"很短的"_s, 11, 11.3)});
  commands.splitDraftNearMiddle(id(0));
  EXPECT_EQ(texts().mid(0, 2), (QStringList{u"今天天气很好"_s, u"我们出去吧"_s}));
  // The first split pushed this line from index 1 to 2, and its own split will push the later ones
  // by one more. It has no mark and is cut at 4 of 8.
  commands.splitDraftNearMiddle(id(2));
  EXPECT_EQ(texts().mid(2, 2), (QStringList{u"一二三四"_s, u"五六七八"_s}));
  EXPECT_EQ(beeper_.beeps, 0);
  commands.splitDraftNearMiddle(id(4));  // the only mark ends the text
  EXPECT_EQ(beeper_.beeps, 1);
  commands.splitDraftNearMiddle(id(5));  // one character: silently nothing
  // A short line is passed over silently here, although splitDraft beeps for one of the same
  // length.
  commands.splitDraftNearMiddle(id(6));  // 0.3 s
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_EQ(view().drafts().size(), 7);
}

TEST_F(LineCommandsTest, MergeJoinsTextSpansAndTimes) {
  SubtitleLineCommands& commands = openLines({line(u"Hello"_s, 0, 5), line(u"world"_s, 1, 3),
                                              line(u"😀你好"_s, 6, 7), line(u"世界"_s, 7.5, 8)});
  SubtitleReviewDrafts drafts = view().drafts();
  // The span covers world. Once joined it starts at 6: five letters of Hello and the inserted
  // space.
  drafts[1].setCharStyles({CharStyleSpan(0, 5, 1.2)});
  view().setDrafts(drafts);
  // A time outside the lines shows that the merges bring the playhead to the start of the merged
  // line, 0 and then 6.
  view().audioPlayer()->publishClockTime(30);

  // The first line has no previous one to join.
  commands.mergeWithPrevious(id(0));
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_EQ(steps(), 0u);

  commands.mergeWithPrevious(id(1));
  EXPECT_EQ(draft(0).text(), u"Hello world"_s);
  EXPECT_EQ(draft(0).end(), 5);  // the earlier end does not shorten it
  ASSERT_EQ(draft(0).charStyles().size(), 1u);
  EXPECT_EQ(draft(0).charStyles()[0].offset, 6);
  // The caret goes to the seam, after Hello and before the added space.
  EXPECT_EQ(view().focusedSubtitleEditorCursorOffset(), 5);
  EXPECT_EQ(view().focusedSubtitleEditorID(), id(0));
  EXPECT_EQ(clock(), 0);

  // The earlier merge removed a line, so id(2) is now 世界.
  commands.mergeWithPrevious(id(2));
  EXPECT_EQ(draft(1).text(), u"😀你好世界"_s);
  EXPECT_EQ(draft(1).end(), 8);
  EXPECT_EQ(view().focusedSubtitleEditorCursorOffset(), 4);  // the emoji counts 2
  EXPECT_EQ(clock(), 6);
  EXPECT_EQ(steps(), 2u);
  view().undo();
  EXPECT_EQ(texts(), (QStringList{u"Hello world"_s, u"😀你好"_s, u"世界"_s}));
}

TEST_F(LineCommandsTest, MergeJoinsTranslationsKeepingThemCurrentOnlyWhenBothWere) {
  SubtitleLineCommands& commands =
      openLines({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3), line(u"三"_s, 4, 5), line(u"四"_s, 6, 7)});
  session().setEnglish(QStringList{u"Hello"_s, u"world"_s, u"Good"_s, u"bye"_s});
  SubtitleReviewDrafts drafts = view().drafts();
  // A translation is current while its stored source text equals the line's text. The next
  // statement makes the last one differ.
  for (SubtitleReviewDraft& d : drafts) d.setTranslationSourceText(d.text());
  drafts[3].setTranslationSourceText(u"旧"_s);
  view().setDrafts(drafts);

  commands.mergeWithPrevious(id(1));
  EXPECT_EQ(session().english()->at(0), u"Hello world"_s);
  // The source becomes the joined text; otherwise the merged line would look out of date at once.
  EXPECT_EQ(draft(0).translationSourceText(), u"一二"_s);
  commands.mergeWithPrevious(id(2));  // 四's translation is stale
  EXPECT_EQ(*session().english(), (QStringList{u"Hello world"_s, u"Good bye"_s}));
  // One stale half is enough to clear the source of the merged line.
  EXPECT_FALSE(draft(1).translationSourceText());

  // One entry for two lines is not parallel, so the merge leaves the list alone.
  session().setEnglish(QStringList{u"only"_s});
  commands.mergeWithPrevious(id(1));
  EXPECT_EQ(*session().english(), QStringList{u"only"_s});
}

TEST_F(LineCommandsTest, TextBindingUnconfirmsSelectsAndMergesABurstOfTyping) {
  SubtitleLineCommands& commands = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3), line(u"三"_s, 4, 5)});
  session().setChineseConfirmed(true);
  EXPECT_EQ(commands.draftText(id(1)), u"二"_s);
  EXPECT_EQ(commands.draftText(QUuid::createUuid()), QString());

  // Writing back the text already there is not an edit: no step is added and the confirmation
  // stays.
  commands.setDraftText(u"二"_s, id(1));
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(session().chineseConfirmed());

  // Line 2 is not current: the playhead goes to it.
  commands.setDraftText(u"二a"_s, id(1));
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  EXPECT_EQ(clock(), 2);
  EXPECT_EQ(session().reviewDraftItems()->at(1).text, u"二a"_s);
  // Writes 300 ms apart fall into one burst: the three edits of this line add up to one undo step.
  scheduler_.advance(300ms);
  view().audioPlayer()->publishClockTime(2.5);
  commands.setDraftText(u"二ab"_s, id(1));  // now current: no seek
  EXPECT_EQ(clock(), 2.5);
  scheduler_.advance(300ms);
  commands.setDraftText(u"二abc"_s, id(1));
  EXPECT_EQ(steps(), 1u);

  // 1.2 s apart: a step each.
  for (const QString& text : {u"三1"_s, u"三12"_s, u"三123"_s}) {
    // With these pauses the three edits add three steps to the first one, and an undo takes back
    // just the last character.
    scheduler_.advance(1200ms);
    commands.setDraftText(text, id(2));
  }
  EXPECT_EQ(steps(), 4u);
  view().undo();
  EXPECT_EQ(draft(2).text(), u"三12"_s);
}

TEST_F(LineCommandsTest, ATextEditRemapsItsSpans) {
  SubtitleLineCommands& commands = openLines({line(u"你好世界"_s, 0, 1)});
  SubtitleReviewDrafts drafts = view().drafts();
  drafts[0].setCharStyles({CharStyleSpan(2, 2, 1.4)});
  view().setDrafts(drafts);
  // Two characters are inserted before the span, so it moves from 2 to 4 and stays on 世界.
  commands.setDraftText(u"大家你好世界"_s, id(0));
  ASSERT_EQ(draft(0).charStyles().size(), 1u);
  EXPECT_EQ(draft(0).charStyles()[0].offset, 4);
}

TEST_F(LineCommandsTest, TimeBindingRetimesSelectsAndAlwaysSeeks) {
  SubtitleLineCommands& commands = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3), line(u"三"_s, 4, 5)});
  EXPECT_EQ(commands.draftTime(id(1), SubtitleLineCommands::TimeKey::end), 3);
  EXPECT_EQ(commands.draftTime(QUuid::createUuid(), SubtitleLineCommands::TimeKey::start), 0);

  commands.setDraftTime(3, id(1), SubtitleLineCommands::TimeKey::end);
  EXPECT_EQ(steps(), 0u);

  view().selectOnly(id(1));
  // 2.7 is inside the line, where a text edit would leave the playhead. Editing the start moves it
  // to the new start.
  view().audioPlayer()->publishClockTime(2.7);
  commands.setDraftTime(2.2, id(1), SubtitleLineCommands::TimeKey::start);
  EXPECT_DOUBLE_EQ(draft(1).start(), 2.2);
  EXPECT_DOUBLE_EQ(clock(), 2.2);  // seeks even on the current line
  EXPECT_EQ(view().selectedSubtitleID(), id(1));

  // Kept inside the neighbours, without moving them.
  commands.setDraftTime(4.5, id(1), SubtitleLineCommands::TimeKey::end);
  // 4.5 is cut back to 4, where the next line starts.
  EXPECT_DOUBLE_EQ(draft(1).end(), 4);
  EXPECT_EQ(draft(2).start(), 4);
  EXPECT_EQ(steps(), 2u);
}

TEST_F(LineCommandsTest, TranslationBindingKeepsTheConfirmationAndRecordsTheSource) {
  SubtitleLineCommands& commands = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3)});
  EXPECT_EQ(commands.translationText(0), QString());
  commands.setTranslationText(u"x"_s, 0);  // no translations: nothing
  EXPECT_EQ(steps(), 0u);

  session().setEnglish(QStringList{u"One"_s});
  session().setChineseConfirmed(true);
  EXPECT_EQ(commands.translationText(1), QString());
  // The list has no entry 1, so this write is dropped instead of growing it; the one after repeats
  // the present text.
  commands.setTranslationText(u"Two"_s, 1);
  commands.setTranslationText(u"One"_s, 0);
  EXPECT_EQ(steps(), 0u);

  view().audioPlayer()->publishClockTime(9);
  commands.setTranslationText(u"First"_s, 0);
  EXPECT_EQ(*session().english(), QStringList{u"First"_s});
  // Unlike a change to the line itself, a new translation keeps the confirmation. It also stores 一
  // as the text it was made for and leaves the playhead at 9.
  EXPECT_TRUE(session().chineseConfirmed());
  EXPECT_EQ(draft(0).translationSourceText(), u"一"_s);
  EXPECT_EQ(clock(), 9);
  EXPECT_EQ(steps(), 1u);
}

TEST_F(LineCommandsTest, RowMenuStates) {
  SubtitleLineCommands& commands = openLines({line(u"一二"_s, 0, 1), line(u"二三"_s, 2, 2.3), line(u"三"_s, 4, 5)});
  const auto first = commands.rowMenuButton(draft(0), 0);
  EXPECT_TRUE(first.splitEnabled);
  EXPECT_FALSE(first.mergeEnabled);
  EXPECT_EQ(first.tracks, (std::vector<int>{2, 3}));
  EXPECT_FALSE(commands.rowMenuButton(draft(1), 1).splitEnabled);
  EXPECT_FALSE(commands.rowMenuButton(draft(2), 2).splitEnabled);
  EXPECT_TRUE(commands.rowMenuButton(draft(2), 2).mergeEnabled);
  const QVariantMap map = commands.rowMenu(id(0).toString(), 0);
  EXPECT_EQ(map.value(u"trackTitles"_s).toStringList(), (QStringList{u"字幕轨 2"_s, u"字幕轨 3"_s}));
}

TEST_F(LineCommandsTest, NewTracksUpToSevenThenABeep) {
  std::vector<SubtitleItem> items;
  for (int i = 0; i < 8; ++i) items.push_back(line(QString::number(i), 2 * i, 2 * i + 1));
  SubtitleLineCommands& commands = openLines(items);
  // id(0) is read again in each round, so four different lines move. Two extra tracks exist at the
  // start, and four more make tracks 2 to 7.
  for (int use = 0; use < 4; ++use) commands.moveToNewTrack(id(0));
  EXPECT_EQ(commands.rowMenuButton(draft(0), 0).tracks, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(beeper_.beeps, 0);
  // With the main track that is seven, so the fifth use is refused and no line moves.
  commands.moveToNewTrack(id(0));
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_EQ(view().extraTrackCount(), 6);
  EXPECT_EQ(view().drafts().size(), 4);
}

TEST_F(LineCommandsTest, ARefusedMoveKeepsTheNewTrack) {
  SubtitleLineCommands& commands = openLines({line(u"一"_s, 0, 1)});
  // The track is added before the move is tried. Taking away the only line is refused, but the
  // third extra track remains and no undo step is recorded.
  commands.moveToNewTrack(id(0));  // the only line
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_EQ(view().extraTrackCount(), 3);
  EXPECT_EQ(view().drafts().size(), 1);
  EXPECT_EQ(steps(), 0u);
}

TEST_F(LineCommandsTest, MovingActsOnTheRowOrItsSelection) {
  SubtitleLineCommands& commands =
      openLines({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3), line(u"三"_s, 4, 5), line(u"四"_s, 6, 7)});
  session().setEnglish(QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s});
  // Ids are saved up front because the moves shift the indices.
  const QUuid one = id(0), two = id(1), four = id(3);
  view().setSelection({one, two}, one);

  // An unselected row acts alone.
  commands.moveToTrack(four.toString(), 2);
  EXPECT_EQ(texts(), (QStringList{u"一"_s, u"二"_s, u"三"_s}));
  // The translation leaves the list with its line, which keeps the rest aligned.
  EXPECT_EQ(*session().english(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
  ASSERT_EQ(view().overlayDrafts().size(), 1);
  EXPECT_EQ(view().overlayDrafts()[0].text(), u"四"_s);
  EXPECT_EQ(view().overlayDrafts()[0].track(), 2);
  // A moved line loses its link to a source item and to the text behind its translation.
  EXPECT_EQ(view().overlayDrafts()[0].sourceIndex(), -1);
  EXPECT_FALSE(view().overlayDrafts()[0].translationSourceText());
  EXPECT_EQ(view().selectedOverlayID(), view().overlayDrafts()[0].id());
  EXPECT_EQ(view().activeTrack(), 2);
  EXPECT_EQ(session().overlayItems().size(), 1u);

  // A selected row takes its selection with it.
  view().setSelection({one, two}, one);
  // Passing two also moves one, since both are selected. 二 ends up last and becomes the selected
  // overlay.
  commands.moveToTrack(two.toString(), 3);
  EXPECT_EQ(texts(), QStringList{u"三"_s});
  EXPECT_EQ(*session().english(), QStringList{u"3"_s});
  EXPECT_TRUE(view().selectedSubtitleIDs().isEmpty());
  EXPECT_EQ(view().selectedOverlayID(), view().overlayDrafts().back().id());
  EXPECT_EQ(view().overlayDrafts().back().text(), u"二"_s);
  EXPECT_EQ(view().activeTrack(), 3);

  // The last line cannot go.
  const std::size_t before = steps();
  // Nothing would remain on the main track, so the move beeps and records no step.
  commands.moveDrafts({id(0)}, 2);
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_EQ(steps(), before);
  commands.moveDrafts({QUuid::createUuid()}, 2);
  EXPECT_EQ(beeper_.beeps, 2);
}

TEST_F(LineCommandsTest, DeleteFromTheMenuUsesTheTargets) {
  SubtitleLineCommands& commands = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3), line(u"三"_s, 4, 5)});
  view().setSelection({id(0), id(1)}, id(0));
  // Row 2 is outside the selection, so it alone goes and the two selected lines stay.
  commands.deleteTargets(id(2).toString());
  EXPECT_EQ(texts(), (QStringList{u"一"_s, u"二"_s}));
  view().setSelection({id(0)}, id(0));
  commands.deleteTargets(id(0).toString());
  EXPECT_EQ(texts(), QStringList{u"二"_s});
}

}  // namespace
