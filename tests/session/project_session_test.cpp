/*
 * Tests that drive ProjectSession through its setters and check what follows: the stage, the
 * shared busy entry, the order of change signals and which drafts, translations and exports
 * survive. Most tests take a session from the fixture's makeSession(), which also accepts
 * SessionServices, so a test can swap in its own font check or re-cut. Accounts, glossary and busy
 * state live outside the session, so the tests change those first and then look at what the
 * session picked up. The remaining tests cover value choices such as frame rates and resolutions,
 * which need no session.
 */
#include "session_test_support.h"

#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "platform/text/font_catalogue.h"
#include "snapshot/busy_state.h"
#include "support/named_fonts.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;

// Looks the session up by id in the process-wide BusyState, so the tests check what other readers
// of that state would see and not a flag on the session itself.
bool busy(const ProjectSession& session) { return BusyState::shared().activeTasks.contains(session.id()); }

using ProjectSessionTest = SessionTest;

TEST_F(ProjectSessionTest, ANewSessionStartsIdleChineseDefaultStyledNotBusyWithTheGlossaryText) {
  // The term is stored before the session exists, so the glossary checks below prove that a new
  // session takes over the store's text without waiting for a change notice.
  glossary_->store().add(QStringLiteral("甲骨文\n乙方"), GlossaryStore::Source::manual);
  auto session = makeSession();
  EXPECT_EQ(session->stage(), Stage::idle);
  EXPECT_EQ(session->subtitleMode(), ProjectSession::SubtitleMode::chinese);
  EXPECT_EQ(session->style(), FCPXMLGenerator::Style{});
  EXPECT_EQ(session->style().zhFont, QStringLiteral("PingFangSC-Medium"));
  EXPECT_TRUE(session->items().empty());
  EXPECT_FALSE(busy(*session));
  EXPECT_EQ(session->glossary(), glossary_->store().text());
  EXPECT_TRUE(session->glossary().contains(QStringLiteral("乙方")));
  EXPECT_EQ(session->targetLanguage(), Translator::TargetLanguage::english);
  EXPECT_EQ(session->frameRateChoice(), FrameRateChoice::fps25);
  EXPECT_EQ(session->resolution(), ResolutionChoice::landscapeHD);
  EXPECT_TRUE(session->followSpeech());
  EXPECT_EQ(session->processingPhase(), ProjectSession::ProcessingPhase::readingMedia);
  EXPECT_EQ(session->updatedAt, session->createdAt());
  EXPECT_FALSE(session->accountAccessToken.has_value());
  // The length and the label at index 9 together pin the menu's order as well as its size, so
  // inserting or moving a font near the top fails here.
  EXPECT_EQ(session->chineseFonts.size(), 25u);
  EXPECT_EQ(session->chineseFonts[9].label, QStringLiteral("清秀 · 霞鹜文楷"));

  // Signing in happens only after the first session was found to have no token. A session made
  // afterwards has the token from the start, with no account announcement needed.
  signIn(QStringLiteral("a@example.com"), QStringLiteral("tok-1"));
  EXPECT_EQ(makeSession()->accountAccessToken, QStringLiteral("tok-1"));
}

TEST_F(ProjectSessionTest, BusyWhileProcessingTranslatingOrExporting) {
  using Work = BusyState::Work;
  // A missing entry reads as Work(-1). The plain default of value() would be a zero Work, which
  // could pass for a real kind of work and hide a lost entry.
  const auto work = [&](const ProjectSession& s) { return BusyState::shared().work.value(s.id(), Work(-1)); };
  auto session = makeSession();
  session->setStage(Stage::processing);
  EXPECT_TRUE(busy(*session));
  EXPECT_EQ(work(*session), Work::subtitles);
  // Two kinds of work now overlap. The shared state holds one Work for each session, so there is a
  // precedence: subtitles hide translation until the stage leaves processing, and only then does
  // translation show.
  session->setTranslating(true);
  EXPECT_EQ(work(*session), Work::subtitles) << "making subtitles is named first";
  session->setStage(Stage::idle);
  EXPECT_TRUE(busy(*session)) << "still translating";
  EXPECT_EQ(work(*session), Work::translation);
  session->setTranslating(false);
  EXPECT_FALSE(busy(*session));
  EXPECT_FALSE(BusyState::shared().work.contains(session->id()));

  // exportTask is a plain field that the test assigns directly, so updateBusyState() must be
  // called after setting or resetting it. The stage and translating setters need no such call in
  // the steps above.
  session->exportTask = CancellationToken::create();
  session->updateBusyState();
  // Reaching done would end the busy state by itself, but a held export token keeps the session
  // listed. Export is the last of the three kinds to be named.
  session->setStage(Stage::done);
  EXPECT_TRUE(busy(*session)) << "exporting";
  EXPECT_EQ(work(*session), Work::subtitleExport);
  session->exportTask.reset();
  session->updateBusyState();
  EXPECT_FALSE(busy(*session));

  // A task that goes while it works is no longer counted.
  session->setStage(Stage::processing);
  // The id is copied first because the pointer is null after reset(), while the check needs the id
  // of the session that has gone.
  const QUuid id = session->id();
  session.reset();
  EXPECT_FALSE(BusyState::shared().activeTasks.contains(id));
  EXPECT_FALSE(BusyState::shared().work.contains(id));
}

TEST(ProjectSessionChoices, NearestFrameRates) {
  // Ties go to the lower rate: 24.5 is 0.5 from both 24 and 25 and gives 24, and 55 is 5 from both
  // 50 and 60 and gives 50. Values outside the range land on its ends, so 120 gives 60 and 0 gives
  // 23.976.
  const std::vector<std::pair<double, FrameRateChoice>> cases = {
      {23.98, FrameRateChoice::fps23_976}, {29.97, FrameRateChoice::fps29_97}, {24.5, FrameRateChoice::fps24},
      {120, FrameRateChoice::fps60},       {25, FrameRateChoice::fps25},       {0, FrameRateChoice::fps23_976},
      {55, FrameRateChoice::fps50}};
  for (const auto& [fps, expected] : cases)
    EXPECT_EQ(FrameRateChoice::nearest(fps).rawValue(), expected.rawValue()) << fps;
}

TEST(ProjectSessionChoices, NearestResolutions) {
  struct Case {
    std::optional<double> width, height;
    ResolutionChoice expected;
  };
  // Nearness is measured in pixels, not by shape. Taking square as 1080 by 1080, 1280x720 is off
  // by 200 and 360, while 1920x1080 is off by 640 and 360, so square wins. A missing, zero or
  // negative side gives landscape HD whatever the other side says.
  const std::vector<Case> cases = {
      {1920, 1080, ResolutionChoice::landscapeHD}, {1080, 1920, ResolutionChoice::portraitHD},
      {3840, 2160, ResolutionChoice::landscape4K}, {2160, 3840, ResolutionChoice::portrait4K},
      {1080, 1080, ResolutionChoice::square},      {1280, 720, ResolutionChoice::square},
      {1920, std::nullopt, ResolutionChoice::landscapeHD}, {0, 1080, ResolutionChoice::landscapeHD},
      {-5, -5, ResolutionChoice::landscapeHD}};
  for (const Case& c : cases)
    EXPECT_EQ(ResolutionChoice::nearest(c.width, c.height).rawValue(), c.expected.rawValue())
        << c.width.value_or(-1) << "x" << c.height.value_or(-1);
}

TEST(ProjectSessionChoices, RawValuesRoundTripAndUnknownTextsMakeNone) {
  // Walking allCases means a newly added choice is covered here without touching the test,
  // provided it is listed there.
  for (const FrameRateChoice choice : FrameRateChoice::allCases)
    EXPECT_EQ(FrameRateChoice::fromRawValue(choice.rawValue()), choice);
  for (const ResolutionChoice choice : ResolutionChoice::allCases)
    EXPECT_EQ(ResolutionChoice::fromRawValue(choice.rawValue()), choice);
  EXPECT_EQ(ResolutionChoice(ResolutionChoice::portrait4K).rawValue(), QStringLiteral("竖屏 4K"));
  // The rate is held as an exact fraction, 1001/30000 of a second for one frame, next to the
  // rounded double 30000/1001, about 29.97. Comparing whole FrameRate values catches a change in
  // either form or in the text code.
  EXPECT_EQ(FrameRateChoice(FrameRateChoice::fps29_97).frameRate(),
            FCPXMLGenerator::FrameRate(1001, 30000, 30000.0 / 1001.0, QStringLiteral("2997")));
  // Reading a raw value is an exact match, with no rounding to a neighbour: the number 23.98 finds
  // a rate through nearest(), but the text "23.98" gives none.
  EXPECT_FALSE(FrameRateChoice::fromRawValue(QStringLiteral("23.98")));
  EXPECT_FALSE(ResolutionChoice::fromRawValue(QStringLiteral("1080p")));
  EXPECT_EQ(ProjectSession::dialectOutputFromRaw(QStringLiteral("粤语转普通话")), ProjectSession::DialectOutput::mandarin);
  EXPECT_FALSE(ProjectSession::dialectOutputFromRaw(QStringLiteral("mandarin")));
  // The highest phase number is 2, so 3 is the first value out of range and must give none instead
  // of a phase that does not exist.
  EXPECT_EQ(ProjectSession::processingPhaseFromRaw(2), ProjectSession::ProcessingPhase::qualityReview);
  EXPECT_FALSE(ProjectSession::processingPhaseFromRaw(3));
}

TEST_F(ProjectSessionTest, LineBudgetFollowsTheMediaWidthElseTheResolution) {
  auto session = makeSession();
  session->setResolution(ResolutionChoice::landscape4K);
  FCPXMLGenerator::Style style;
  style.zhSize = 60;
  session->setStyle(style);
  // With no media loaded the width comes from the chosen resolution, 3840 for landscape 4K, and
  // the size from the style set just above.
  const LineMetrics::Budget expected = LineMetrics::charBudget(3840, 60);
  EXPECT_EQ(session->lineBudget().target, expected.target);
  EXPECT_EQ(session->lineBudget().hardMax, expected.hardMax);

  // Portrait media is used while the resolution stays at landscape 4K, so the two widths differ
  // and the check shows that the media's 1080 takes precedence.
  session->mediaInfo = MediaProbe::Info(10, 25, 1080, 1920);
  EXPECT_EQ(session->lineBudget().hardMax, LineMetrics::charBudget(1080, 60).hardMax);
  session->mediaInfo = MediaProbe::Info(10);  // audio only: the resolution again
  EXPECT_EQ(session->lineBudget().hardMax, expected.hardMax);

  // The pairs are target and hard maximum. The maximum is capped at 22 and the target kept between
  // 5 and 18, but not above the maximum: 20/30 becomes 18/22, 3/10 becomes 5/10, and 16/12 becomes
  // 12/12 because the maximum wins.
  const std::vector<std::pair<LineMetrics::Budget, LineMetrics::Budget>> narrowed = {
      {{20, 30}, {18, 22}}, {{3, 10}, {5, 10}}, {{12, 14}, {12, 14}}, {{16, 12}, {12, 12}}};
  for (const auto& [given, expect] : narrowed) {
    const auto got = ProjectSession::narrowedForRecut(given);
    EXPECT_EQ(got.target, expect.target) << given.target << "/" << given.hardMax;
    EXPECT_EQ(got.hardMax, expect.hardMax) << given.target << "/" << given.hardMax;
  }
}

TEST_F(ProjectSessionTest, TargetLanguageChangeClearsTranslationAndExportsButKeepsConfirmation) {
  auto session = makeSession();
  session->setEnglish(QStringList{QStringLiteral("Hello")});
  session->setReviewDraftTranslationSources(std::vector<std::optional<QString>>{QStringLiteral("你好")});
  session->setExportedURLs({QStringLiteral("/tmp/a.srt")});
  session->setExportSuccessMessage(QStringLiteral("已导出"));
  session->setChineseConfirmed(true);

  // English is already the target, so this call must change nothing. Without that rule, setting
  // the same language again would throw away a finished translation and its exports.
  session->setTargetLanguage(Translator::TargetLanguage::english);
  EXPECT_TRUE(session->english().has_value());
  EXPECT_EQ(session->exportedURLs().size(), 1);
  EXPECT_EQ(session->exportSuccessGeneration, 0);

  QStringList order;
  // The four signals share one member pointer type, which lets a single loop connect them all.
  // Each lambda copies its name into a QString and runs at once when the signal is emitted, so the
  // list records the real order of emission.
  for (auto [signal, name] : {std::pair{&ProjectSession::englishChanged, "english"},
                              std::pair{&ProjectSession::reviewDraftTranslationSourcesChanged, "sources"},
                              std::pair{&ProjectSession::exportedURLsChanged, "urls"},
                              std::pair{&ProjectSession::exportSuccessMessageChanged, "message"}})
    QObject::connect(session.get(), signal, [&order, name = QString::fromUtf8(name)] { order << name; });
  session->setTargetLanguage(Translator::TargetLanguage::japanese);
  EXPECT_EQ(order, (QStringList{"english", "sources", "urls", "message"}));
  EXPECT_FALSE(session->english());
  EXPECT_FALSE(session->reviewDraftTranslationSources());
  EXPECT_TRUE(session->exportedURLs().isEmpty());
  EXPECT_FALSE(session->exportSuccessMessage());
  // The generation moves from 0 to 1 although the message itself was cleared, so it counts changes
  // to the export result and not successes.
  EXPECT_EQ(session->exportSuccessGeneration, 1);
  // Confirmation concerns the Chinese lines, which a new target language leaves as they were, so
  // the user does not have to confirm them again.
  EXPECT_TRUE(session->chineseConfirmed());
}

// A finished task of two lines, a translation and an export, re-laid out
// by a re-cut that gives `cut`.
class RelayoutTest : public SessionTest {
 protected:
  std::unique_ptr<ProjectSession> finishedSession(RelayoutCut cut) {
    SessionServices given;
    given.resegment = [this, cut](const std::vector<SubtitleItem>& base, const std::vector<TimedWord>&, int target,
                                  int hardMax) {
      ++calls;
      lastBase = base;
      lastBudget = {target, hardMax};
      return cut;
    };
    auto session = makeSession(given);
    session->setItems({line(QStringLiteral("第一行字幕"), 0, 1), line(QStringLiteral("第二行"), 1, 2)});
    session->setEnglish(QStringList{QStringLiteral("one"), QStringLiteral("two")});
    session->setChineseConfirmed(true);
    session->setExportedURLs({QStringLiteral("/tmp/out.srt")});
    session->setStage(Stage::done);
    return session;
  }
  // Counts re-cuts over every session made in one test, because they all share this fixture.
  int calls = 0;
  // Lines and limits from the latest re-cut; the vector stays empty until one has run.
  std::vector<SubtitleItem> lastBase;
  LineMetrics::Budget lastBudget;
};

TEST_F(RelayoutTest, OnlyAFinishedRecognisedTaskIsReLaidOut) {
  // In both stages the resolution is taken over, yet the export list keeps its one entry, which
  // shows that the re-layout and its clearing were skipped.
  for (const Stage stage : {Stage::idle, Stage::processing}) {
    auto session = finishedSession({});
    session->setStage(stage);
    session->setResolution(ResolutionChoice::portraitHD);
    EXPECT_EQ(session->resolution(), ResolutionChoice::portraitHD);
    EXPECT_EQ(session->exportedURLs().size(), 1);
    session->setStage(Stage::idle);
  }
  // Imported subtitles keep their own line breaks, so even a finished task is left alone once an
  // import path is set.
  auto imported = finishedSession({});
  imported->setImportedSubtitleURL(QStringLiteral("/tmp/in.srt"));
  imported->setResolution(ResolutionChoice::portraitHD);
  EXPECT_EQ(imported->exportedURLs().size(), 1);
  // Landscape HD is the starting resolution, so this is a change to the same value and must not
  // count as a new layout.
  auto same = finishedSession({});
  same->setResolution(ResolutionChoice::landscapeHD);
  EXPECT_EQ(same->exportSuccessGeneration, 0);
  EXPECT_EQ(calls, 0);
}

TEST_F(RelayoutTest, ACutThatLosesTextKeepsEveryLineAndSaysSo) {
  // The false flag reports that text was lost; the cut indeed holds one short line where the
  // session has two. The session must then refuse the whole cut, not merge part of it.
  auto session = finishedSession(RelayoutCut{{line(QStringLiteral("第一行"), 0, 2)}, false});
  const auto before = session->items();
  session->setResolution(ResolutionChoice::portraitHD);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(session->errorMessage(), QStringLiteral("调整画幅未能保留全部字幕内容，已保留原字幕"));
  EXPECT_EQ(session->items().size(), before.size());
  EXPECT_EQ(session->exportedURLs().size(), 1);
  // Only the lines are held back. The resolution keeps the new value, and the error message tells
  // the user why the lines did not follow.
  EXPECT_EQ(session->resolution(), ResolutionChoice::portraitHD);
}

TEST_F(RelayoutTest, IdenticalLinesOnlyClearTheExports) {
  // This session only supplies lines equal to those the second one holds, so the cut brings no
  // change in content.
  auto session = finishedSession({});
  auto cutSession = finishedSession(RelayoutCut{session->items(), true});
  cutSession->setResolution(ResolutionChoice::portraitHD);
  // The files were exported for the old resolution, so they go even though no line changed.
  // Translation, confirmation and review revision depend on the lines alone and therefore stay.
  EXPECT_TRUE(cutSession->exportedURLs().isEmpty());
  EXPECT_EQ(cutSession->exportSuccessGeneration, 1);
  EXPECT_TRUE(cutSession->chineseConfirmed());
  EXPECT_TRUE(cutSession->english().has_value());
  EXPECT_EQ(cutSession->reviewRevision(), 0);
}

TEST_F(RelayoutTest, NewLinesReplaceTheDraftsInOrderFromTheReviewDrafts) {
  const std::vector<SubtitleItem> cutLines = {line(QStringLiteral("第一"), 0, 0.5), line(QStringLiteral("行字幕第二行"), 0.5, 2),
                                              line(QStringLiteral("好"), 2, 3)};
  auto session = finishedSession(RelayoutCut{cutLines, true});
  // The draft's text differs from the session's items, so lastBase can show which of the two was
  // handed to the re-cut. The source index 1 is likewise chosen to differ from the 0, 1, 2
  // expected afterwards.
  session->setReviewDraftItems(std::vector<SubtitleItem>{line(QStringLiteral("草稿一"), 0, 1)});
  session->setReviewDraftSourceIndices(std::vector<int>{1});
  QStringList order;
  for (auto [signal, name] : {std::pair{&ProjectSession::itemsChanged, "items"},
                              std::pair{&ProjectSession::reviewDraftItemsChanged, "drafts"},
                              std::pair{&ProjectSession::reviewDraftSourceIndicesChanged, "indices"},
                              std::pair{&ProjectSession::reviewDraftTranslationSourcesChanged, "sources"},
                              std::pair{&ProjectSession::semanticSegmentedItemsChanged, "segmented"},
                              std::pair{&ProjectSession::reviewRevisionChanged, "revision"},
                              std::pair{&ProjectSession::previewIndexChanged, "preview"},
                              std::pair{&ProjectSession::englishChanged, "english"},
                              std::pair{&ProjectSession::chineseConfirmedChanged, "confirmed"},
                              std::pair{&ProjectSession::exportedURLsChanged, "urls"},
                              std::pair{&ProjectSession::exportSuccessMessageChanged, "message"}})
    QObject::connect(session.get(), signal, [&order, name = QString::fromUtf8(name)] { order << name; });

  session->setResolution(ResolutionChoice::portraitHD);
  // The lines and everything derived from them change before the translation, confirmation and
  // exports are dropped. Listeners run in the middle of this sequence, so reordering the setters
  // changes what they can see.
  EXPECT_EQ(order, (QStringList{"items", "drafts", "indices", "sources", "segmented", "revision", "preview",
                                "english", "confirmed", "urls", "message"}));
  // An assertion and not an expectation, because reading element 0 of an empty vector on the next
  // line would be undefined.
  ASSERT_EQ(lastBase.size(), 1u);
  EXPECT_EQ(lastBase[0].text, QStringLiteral("草稿一"));
  // The limits are those of the new width, 1080, at text size 55, and they pass through
  // narrowedForRecut() before the re-cut sees them.
  const LineMetrics::Budget narrowed = ProjectSession::narrowedForRecut(LineMetrics::charBudget(1080, 55));
  EXPECT_EQ(lastBudget.target, narrowed.target);
  EXPECT_EQ(lastBudget.hardMax, narrowed.hardMax);
  EXPECT_EQ(session->items().size(), 3u);
  EXPECT_EQ(session->reviewDraftSourceIndices(), (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(session->semanticSegmentedItems());
  EXPECT_EQ(session->semanticSegmentedItems()->size(), 3u);
  // The preview moves to the longest new line: the three have 2, 6 and 1 characters, so index 1 is
  // chosen.
  EXPECT_EQ(session->previewIndex(), 1);
  EXPECT_EQ(session->reviewRevision(), 1);
  EXPECT_EQ(session->exportSuccessGeneration, 1);
  EXPECT_FALSE(session->english());
  EXPECT_FALSE(session->chineseConfirmed());
}

TEST_F(ProjectSessionTest, AnAccountChangeCancelsOnlyWhenTheTokenChanges) {
  signIn(QStringLiteral("a@example.com"), QStringLiteral("tok-1"));
  auto session = makeSession();
  session->runTask = CancellationToken::create();
  const QUuid generation = session->runGeneration;
  // An announcement alone is not enough to stop work. The session compares tokens, so a repeated
  // notice for the same account leaves the run and its generation untouched.
  announceAccountChange();  // same token
  EXPECT_EQ(session->runGeneration, generation);
  EXPECT_FALSE(session->runTask->isCancelled());

  session->setStage(Stage::processing);
  AccountSession::clear();
  // The spy starts after the move to processing, so the count of 1 below covers only the fall back
  // to idle.
  QSignalSpy stages(session.get(), &ProjectSession::stageChanged);
  announceAccountChange();
  EXPECT_TRUE(session->runTask->isCancelled());
  EXPECT_EQ(session->stage(), Stage::idle);
  EXPECT_FALSE(session->accountAccessToken);
  EXPECT_FALSE(busy(*session));
  EXPECT_EQ(stages.count(), 1);

  // With another account a finished task keeps its stage and only takes the new token; falling
  // back to idle was for work in progress.
  session->setStage(Stage::done);
  signIn(QStringLiteral("b@example.com"), QStringLiteral("tok-2"));
  announceAccountChange();
  EXPECT_EQ(session->stage(), Stage::done);
  EXPECT_EQ(session->accountAccessToken, QStringLiteral("tok-2"));
}

TEST_F(ProjectSessionTest, GlossaryChangesReachTheSessionAndItsLastInputs) {
  auto session = makeSession();
  QSignalSpy changes(session.get(), &ProjectSession::glossaryChanged);
  glossary_->store().add(QStringLiteral("量子"), GlossaryStore::Source::manual);
  glossary_->publishChanges();
  // wait() reports only signals emitted while it runs, so the change must arrive through the event
  // loop after publishChanges() has returned. A direct emission inside that call would make this
  // fail.
  ASSERT_TRUE(changes.wait(2000));
  EXPECT_EQ(session->glossary(), glossary_->store().text());
  EXPECT_FALSE(session->lastInputs);

  session->lastInputs = PipelineInputs(QStringLiteral("/m.mp4"), QString(), QStringLiteral("/out"), QStringLiteral("m"));
  // Two terms are offered but 量子 is already stored, so the result counts one. The saved inputs are
  // updated as well, so that they do not keep an outdated glossary.
  EXPECT_EQ(session->learnGlossaryTerm(QStringLiteral("光子\n量子"), GlossaryStore::Source::learned), 1);
  EXPECT_TRUE(session->glossary().contains(QStringLiteral("光子")));
  EXPECT_EQ(session->lastInputs->glossary, session->glossary());

  QSignalSpy announced(&NotificationCenter::shared(), &NotificationCenter::posted);
  // Emptying the session's copy separates two effects: learning a known term adds nothing and
  // posts nothing, yet it still reloads the session's text from the store.
  session->setGlossary(QString());
  EXPECT_EQ(session->learnGlossaryTerm(QStringLiteral("光子"), GlossaryStore::Source::manual), 0);
  EXPECT_EQ(announced.count(), 0) << "nothing new, nothing announced";
  EXPECT_EQ(session->glossary(), glossary_->store().text());
}

TEST_F(ProjectSessionTest, TheDefaultTranslatorNeedsASessionOrThePreview) {
  EXPECT_FALSE(ProjectSession::makeDefaultTranslator());
  {
    // Both variables are set only within this block, so the preview no longer applies when the
    // signed-in case is checked below.
    ScopedEnvironment environment("VORL_ENV", "test");
    ScopedEnvironment preview("VORL_LOCAL_TRANSLATION_PREVIEW", "1");
    const auto translator = ProjectSession::makeDefaultTranslator();
    ASSERT_TRUE(translator);
    EXPECT_TRUE(translator->previewMode());
  }
  signIn(QStringLiteral("a@example.com"), QStringLiteral("tok-1"));
  const auto translator = ProjectSession::makeDefaultTranslator();
  ASSERT_TRUE(translator);
  EXPECT_FALSE(translator->previewMode());
  EXPECT_FALSE(translator->localRecognitionProofreadMode());
  EXPECT_EQ(translator->accountSession()->accessToken, QStringLiteral("tok-1"));
}

TEST_F(ProjectSessionTest, StyleOverrideOfTheSelection) {
  FCPXMLGenerator::Style red;
  red.zhColor = {1, 0, 0, 1};
  struct Case {
    const char* name;
    std::optional<std::vector<bool>> drafts;  // true: the line has an override
    std::vector<int> selection;
    bool overlay;
    bool expected;
  };
  // Indices outside the drafts, negative ones included, are ignored and not treated as overrides.
  // The last case has an overridden line selected, but a selected overlay takes precedence and the
  // answer is false.
  const std::vector<Case> cases = {
      {"no drafts", std::nullopt, {0}, false, false},
      {"plain lines", std::vector<bool>{false, false}, {0, 1}, false, false},
      {"an overridden line", std::vector<bool>{false, true}, {1}, false, true},
      {"indices beyond the drafts", std::vector<bool>{false, true}, {-1, 2, 7}, false, false},
      {"overlay selected", std::vector<bool>{true}, {0}, true, false},
  };
  for (const Case& c : cases) {
    auto session = makeSession();
    if (c.drafts) {
      std::vector<SubtitleItem> drafts;
      for (bool styled : *c.drafts)
        drafts.emplace_back(QStringLiteral("行"), 0, 1, styled ? std::optional(red) : std::nullopt);
      session->setReviewDraftItems(drafts);
    }
    session->setStyleSelection(c.selection);
    if (c.overlay) session->setSelectedOverlayStyle(red);
    EXPECT_EQ(session->selectionHasStyleOverride(), c.expected) << c.name;
  }
  // Styling the selection needs both the selected scope and at least one selected line; the steps
  // remove each condition in turn.
  auto session = makeSession();
  session->setStyleSelection({0});
  EXPECT_FALSE(session->isStylingSelection());
  session->setStyleScope(ProjectSession::StyleScope::selected);
  EXPECT_TRUE(session->isStylingSelection());
  session->setStyleSelection({});
  EXPECT_FALSE(session->isStylingSelection());
}

TEST_F(ProjectSessionTest, CancelStopsTheWorkInOrderAndKeepsAFinishedTaskWhenAsked) {
  for (const bool keepDone : {false, true}) {
    auto session = makeSession();
    session->setStage(Stage::done);
    session->setIsPaused(true);
    session->pauseGate->pause();
    // Local copies of the tokens are kept because cancel() drops some of the session's own
    // pointers, and the cancelled state must still be readable afterwards.
    auto run = session->runTask = CancellationToken::create();
    auto ticker = session->qualityProgressTask = CancellationToken::create();
    auto translation = session->translationTask = CancellationToken::create();
    auto exporting = session->exportTask = CancellationToken::create();
    session->setTranslating(true);
    const QUuid generation = session->runGeneration;
    QStringList order;
    // Connected after the setup, so the list holds only what cancel() itself emits.
    QObject::connect(session.get(), &ProjectSession::isPausedChanged, [&] { order << "paused"; });
    QObject::connect(session.get(), &ProjectSession::translatingChanged, [&] { order << "translating"; });
    QObject::connect(session.get(), &ProjectSession::stageChanged, [&] { order << "stage"; });

    session->cancel(keepDone);
    EXPECT_NE(session->runGeneration, generation);
    EXPECT_EQ(order, keepDone ? QStringList({"paused", "translating"}) : QStringList({"paused", "translating", "stage"}));
    EXPECT_EQ(session->stage(), keepDone ? Stage::done : Stage::idle);
    EXPECT_TRUE(ticker->isCancelled());
    EXPECT_FALSE(session->qualityProgressTask);
    EXPECT_TRUE(run->isCancelled());
    EXPECT_EQ(session->runTask, run) << "the run's own clean-up clears it";
    EXPECT_TRUE(translation->isCancelled());
    EXPECT_FALSE(session->translationTask);
    EXPECT_TRUE(exporting->isCancelled());
    // The export token is cancelled but still held, unlike the translation and progress tokens,
    // and that is what keeps the session busy after cancel() returns.
    EXPECT_EQ(session->exportTask, exporting);
    EXPECT_TRUE(busy(*session)) << "busy until the export's clean-up";
    EXPECT_TRUE(session->pauseGate->isPaused()) << "reopened from the event loop";
    settle();
    EXPECT_FALSE(session->pauseGate->isPaused());
    // Plays the part of the export's own clean-up: release the token, then recompute the busy
    // entry.
    session->exportTask.reset();
    session->updateBusyState();
  }
}

TEST_F(ProjectSessionTest, ChoosingASubtitleModeStartsOverAndIsRemembered) {
  auto session = makeSession();
  session->setStage(Stage::done);
  session->chooseSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  EXPECT_EQ(session->subtitleMode(), ProjectSession::SubtitleMode::bilingual);
  EXPECT_EQ(session->stage(), Stage::idle);
  // The choice is stored as text in the defaults, so it can be read back by a later session.
  EXPECT_EQ(defaults_->string(QStringLiteral("vorl.lastSubtitleMode")), QStringLiteral("bilingual"));
  session->chooseSubtitleMode(ProjectSession::SubtitleMode::chinese);
  EXPECT_EQ(defaults_->string(QStringLiteral("vorl.lastSubtitleMode")), QStringLiteral("chinese"));
}

TEST_F(ProjectSessionTest, TheFontMenuKeepsOnlyLoadableFontsInOrder) {
  SessionServices some;
  // The check names STFangsong first, but the menu is expected to start with PingFangSC-Light:
  // order comes from the built-in list, and the check only filters it.
  some.fontLoadable = [](const QString& name) {
    return name == QStringLiteral("STFangsong") || name == QStringLiteral("PingFangSC-Light");
  };
  auto session = makeSession(some);
  ASSERT_EQ(session->chineseFonts.size(), 2u);
  EXPECT_EQ(session->chineseFonts[0].fontName, QStringLiteral("PingFangSC-Light"));
  EXPECT_EQ(session->chineseFonts[1].label, QStringLiteral("仿宋"));
  SessionServices none;
  none.fontLoadable = [](const QString&) { return false; };
  EXPECT_TRUE(makeSession(none)->chineseFonts.empty());
}

TEST_F(ProjectSessionTest, TheFontMenuOverAFontFolderKeepsThePresentBuiltInFonts) {
  QTemporaryDir fonts;
  ASSERT_TRUE(fonts.isValid());
  // The three fonts cover different matches: this one is found by its spaced name and not by
  // MoonStarsKai-Regular, the Songti one by STSongti-SC-Bold, and "Other" is loadable but absent
  // from the built-in list, so it must not appear.
  ASSERT_FALSE(writeNamedFont(fonts.path(), QStringLiteral("Moon Stars Kai"), QStringLiteral("Regular"),
                              QStringLiteral("MoonStarsKai-Regular"), QStringLiteral("Moon Stars Kai")).isEmpty());
  ASSERT_FALSE(writeNamedFont(fonts.path(), QStringLiteral("Songti SC"), QStringLiteral("Bold"),
                              QStringLiteral("STSongti-SC-Bold"), QStringLiteral("Songti SC Bold")).isEmpty());
  ASSERT_FALSE(writeNamedFont(fonts.path(), QStringLiteral("Other"), QStringLiteral("Regular"),
                              QStringLiteral("Other-Regular"), QStringLiteral("Other")).isEmpty());
  std::shared_ptr<FontCatalogue> catalogue = FontCatalogue::overFolder(fonts.path());
  SessionServices given;
  // Capturing the shared pointer by value keeps the catalogue alive for as long as the session can
  // call the check.
  given.fontLoadable = [catalogue](const QString& name) { return catalogue->canLoad(name); };
  auto session = makeSession(given);
  ASSERT_EQ(session->chineseFonts.size(), 2u);
  EXPECT_EQ(session->chineseFonts[0].fontName, QStringLiteral("Moon Stars Kai"));
  EXPECT_EQ(session->chineseFonts[1].fontName, QStringLiteral("STSongti-SC-Bold"));

  QTemporaryDir empty;
  std::shared_ptr<FontCatalogue> none = FontCatalogue::overFolder(empty.path());
  given.fontLoadable = [none](const QString& name) { return none->canLoad(name); };
  EXPECT_TRUE(makeSession(given)->chineseFonts.empty());
}

TEST(ProjectSessionLines, LongestItemIndexTakesTheFirstLongest) {
  // An empty list also gives 0, so a caller must check for lines before using the result as an
  // index. In the second case "abc" and "xyz" tie at three letters and the earlier one, index 1,
  // wins.
  EXPECT_EQ(longestItemIndex({}), 0);
  EXPECT_EQ(longestItemIndex({line("ab", 0, 1), line("abc", 1, 2), line("xyz", 2, 3)}), 1);
}

// The application's own re-cut: a long finished line is cut to the narrower
// portrait budget, and every letter of it is still there, in order.
TEST_F(SessionTest, ThePortraitBudgetReCutsALongLineKeepingItsText) {
  auto session = makeSession(SessionServices{});
  // The text has 32 characters, more than the 22 to which a re-cut's hard maximum is capped, so it
  // cannot stay on one line. It contains no punctuation or spaces.
  const QString text = QStringLiteral("我们今天讨论的这个问题非常重要所以大家一定要认真听讲并且做好笔记");
  session->setItems({line(text, 0, 8)});
  session->setStage(Stage::done);
  session->setResolution(ResolutionChoice::portraitHD);
  ASSERT_GT(session->items().size(), 1u);
  QString joined;
  for (const SubtitleItem& item : session->items()) joined += item.text;
  // Punctuation and white space are removed before comparing, so the check concerns the letters
  // and their order and tolerates marks added at a cut.
  joined.remove(QRegularExpression(QStringLiteral("[\\p{P}\\s]")));
  EXPECT_EQ(joined, text);
  EXPECT_FALSE(session->errorMessage().has_value());
}

}  // namespace
}  // namespace vorlane::test
