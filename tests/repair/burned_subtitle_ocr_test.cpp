#include "repair/burned_subtitle_ocr.h"

#include "support/caption_video.h"
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace vorlane {
namespace {

using Observation = BurnedSubtitleOCR::Observation;

TEST(BurnedSubtitleOCRKeys, SimilarityOfTextAndSound) {
  struct Case {
    QString item, shown;
    double text, sound;
  } cases[] = {
      // 在/再 read alike: one of four characters differs, the pinyin not at all.
      {QStringLiteral("明天在见"), QStringLiteral("明天再见"), 0.75, 1.0},
      // A Traditional line is compared in its Simplified form.
      {QStringLiteral("欢迎来到台湾"), QStringLiteral("歡迎來到臺灣"), 1.0, 1.0},
      // Punctuation and spaces are not part of the keys.
      {QStringLiteral("明天，再见！"), QStringLiteral("明天 再见"), 1.0, 1.0},
      // mingtianzaijian / jintianxiayu: 8 edits over 15 letters.
      {QStringLiteral("明天再见"), QStringLiteral("今天下雨"), 0.25, 7.0 / 15.0},
  };
  for (const Case& c : cases) {
    const QString a = BurnedSubtitleOCR::comparisonKey(c.item), b = BurnedSubtitleOCR::comparisonKey(c.shown);
    EXPECT_NEAR(BurnedSubtitleOCR::similarity(a, b), c.text, 1e-9) << c.shown.toStdString();
    EXPECT_NEAR(BurnedSubtitleOCR::similarity(BurnedSubtitleOCR::soundKey(a), BurnedSubtitleOCR::soundKey(b)), c.sound,
                1e-9)
        << c.shown.toStdString();
  }
  EXPECT_EQ(BurnedSubtitleOCR::soundKey(BurnedSubtitleOCR::comparisonKey(QStringLiteral("明天在见"))),
            QStringLiteral("mingtianzaijian"));
  EXPECT_EQ(BurnedSubtitleOCR::similarity(QString(), QStringLiteral("ab")), 0.0);
  EXPECT_EQ(BurnedSubtitleOCR::similarity(QString(), QString()), 0.0);
}

TEST(BurnedSubtitleOCRChoice, ReplacementAmongObservations) {
  struct Case {
    const char* name;
    QString item;
    std::vector<Observation> observations;
    std::optional<QString> expected;
  } cases[] = {
      {"same-sounding fix", QStringLiteral("明天在见"), {{QStringLiteral("明天再见"), 0.9f}}, QStringLiteral("明天再见")},
      {"confidence just below the minimum", QStringLiteral("明天在见"), {{QStringLiteral("明天再见"), 0.47f}},
       std::nullopt},
      {"confidence at the minimum", QStringLiteral("明天在见"), {{QStringLiteral("明天再见"), 0.48f}},
       QStringLiteral("明天再见")},
      {"single-character item", QStringLiteral("好"), {{QStringLiteral("号"), 0.99f}}, std::nullopt},
      {"single-character candidate", QStringLiteral("明天在见"), {{QStringLiteral("再。"), 0.99f}}, std::nullopt},
      {"no observations", QStringLiteral("明天在见"), {}, std::nullopt},
      {"line feed read as a space", QStringLiteral("明天在见"), {{QStringLiteral("明天\n再见"), 0.9f}},
       QStringLiteral("明天 再见")},
      {"trailing punctuation and whitespace dropped", QStringLiteral("明天在见"),
       {{QStringLiteral("  明天再见。\n"), 0.9f}}, QStringLiteral("明天再见")},
      {"a changed numeral is not conservative", QStringLiteral("我买了三个苹果"),
       {{QStringLiteral("我买了五个苹果"), 0.95f}}, std::nullopt},
      {"unrelated line skipped, later one taken", QStringLiteral("明天在见"),
       {{QStringLiteral("欢迎收看"), 0.99f}, {QStringLiteral("明天再见"), 0.6f}}, QStringLiteral("明天再见")},
      {"the on-screen text equals the item", QStringLiteral("明天再见"), {{QStringLiteral("明天再见"), 0.9f}},
       QStringLiteral("明天再见")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(c.item, c.observations), c.expected) << c.name;
  }
}

TEST(BurnedSubtitleOCRChoice, HigherScoreWinsAndTiesKeepTheEarlier) {
  const QString item = QStringLiteral("明天在见");
  // Equal texts: only the confidence differs, so the more confident one scores higher.
  EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(
                item, {{QStringLiteral("明天再见"), 0.5f}, {QStringLiteral("明天再见。"), 0.9f}}),
            QStringLiteral("明天再见"));
  // The exact text (text similarity 1) beats a same-sounding one at equal confidence.
  EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(item, {{QStringLiteral("明天再见"), 0.9f}, {item, 0.9f}}), item);
  // A tie keeps the earlier observation.
  EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(
                item, {{QStringLiteral("明天再见！"), 0.9f}, {QStringLiteral("明天再见"), 0.9f}}),
            QStringLiteral("明天再见"));
}

TEST(BurnedSubtitleOCRChoice, ReplacementIsWrittenInTheItemsScriptWithItsPunctuation) {
  struct Case {
    const char* name;
    QString item;
    QString read;
    QString expected;  // the item itself: no change
  } cases[] = {
      {"a mended slip read partly in Traditional", QStringLiteral("我们先来看一下今天的天汽"),
       QStringLiteral("我們先來看一下今天的天气"), QStringLiteral("我们先来看一下今天的天气")},
      {"a right line read in Traditional with an ASCII comma", QStringLiteral("大家好，欢迎收看本期节目"),
       QStringLiteral("大家好, 歡迎收看本期節目"), QStringLiteral("大家好，欢迎收看本期节目")},
      {"a Traditional item mended from a Simplified reading", QStringLiteral("我們先來看一下今天的天汽"),
       QStringLiteral("我们先来看一下今天的天气"), QStringLiteral("我們先來看一下今天的天氣")},
      {"an ASCII comma and space where the item has a full-width comma", QStringLiteral("他说，这件事情已经解绝了"),
       QStringLiteral("他说, 这件事情已经解决了"), QStringLiteral("他说，这件事情已经解决了")},
      {"nothing read where the item has a full-width comma", QStringLiteral("他说，这件事情已经解绝了"),
       QStringLiteral("他说这件事情已经解决了"), QStringLiteral("他说，这件事情已经解决了")},
      {"a full-width mark the picture shows", QStringLiteral("明天在见"), QStringLiteral("明天，再见"),
       QStringLiteral("明天，再见")},
      // Specks of a busy picture beside the caption, read as marks.
      {"a mark read after the last character", QStringLiteral("明天在见"), QStringLiteral("明天再见 -"),
       QStringLiteral("明天再见")},
      {"a mark read before the first character", QStringLiteral("明天在见"), QStringLiteral("“明天再见"),
       QStringLiteral("明天再见")},
      {"the item's own opening mark", QStringLiteral("“明天在见"), QStringLiteral("“明天再见"),
       QStringLiteral("“明天再见")},
      // The item's own marks stay whatever is read there; the slip beside them is mended.
      {"a right comma read as a full stop", QStringLiteral("好的，我们走巴"), QStringLiteral("好的。我们走吧"),
       QStringLiteral("好的，我们走吧")},
      {"a right question mark read as an exclamation mark", QStringLiteral("真的吗？那太好了巴"),
       QStringLiteral("真的吗！那太好了吧"), QStringLiteral("真的吗？那太好了吧")},
      {"a decimal point read as a comma", QStringLiteral("一共3.5公斤巴"), QStringLiteral("一共3,5公斤吧"),
       QStringLiteral("一共3.5公斤吧")},
      {"the item's space where the picture shows none", QStringLiteral("我用Windows 11巴"),
       QStringLiteral("我用Windows11吧"), QStringLiteral("我用Windows 11吧")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(c.item, {{c.read, 0.9f}}), c.expected) << c.name;
  }
}

// A correction replaces characters only: the marks an item opens and ends
// with are the line's own and stay, whatever the picture shows there (the
// read's trailing marks are dropped before it is compared, and marks
// before its first character are taken for specks).
TEST(BurnedSubtitleOCRChoice, TheItemsOpeningAndClosingMarksStay) {
  struct Case {
    const char* name;
    QString item;
    QString read;
    std::optional<QString> expected;
  } cases[] = {
      {"a closing question mark", QStringLiteral("你今天去公圆玩了吗？"), QStringLiteral("你今天去公园玩了吗？"),
       QStringLiteral("你今天去公园玩了吗？")},
      {"a closing question mark read as none", QStringLiteral("你今天去公圆玩了吗？"),
       QStringLiteral("你今天去公园玩了吗"), QStringLiteral("你今天去公园玩了吗？")},
      {"a closing exclamation mark read as a full stop", QStringLiteral("明天在见！"), QStringLiteral("明天再见。"),
       QStringLiteral("明天再见！")},
      {"quotes that open the line, none read", QStringLiteral("“你好”，我们一起走巴"),
       QStringLiteral("你好我们一起走吧"), QStringLiteral("“你好”，我们一起走吧")},
      {"title marks that open the line", QStringLiteral("《流浪的球》的票，我买好了"),
       QStringLiteral("流浪地球的票我买好了"), QStringLiteral("《流浪地球》的票，我买好了")},
      {"corner brackets around the whole line", QStringLiteral("「明天在见」"), QStringLiteral("明天再见"),
       QStringLiteral("「明天再见」")},
      {"other marks read at both ends", QStringLiteral("“明天在见”"), QStringLiteral("「明天再见」"),
       QStringLiteral("“明天再见”")},
      {"two marks at the end", QStringLiteral("真的在见吗？！"), QStringLiteral("真的再见吗"),
       QStringLiteral("真的再见吗？！")},
      {"a title and a closing mark", QStringLiteral("《三体》好看吗巴？"), QStringLiteral("《三体》好看吗吧"),
       QStringLiteral("《三体》好看吗吧？")},
      // The mended character stands right beside the mark.
      {"the first character mended", QStringLiteral("“名天再见”"), QStringLiteral("明天再见"),
       QStringLiteral("“明天再见”")},
      {"the last character mended", QStringLiteral("「明天再建」"), QStringLiteral("明天再见"),
       QStringLiteral("「明天再见」")},
      // The item's marks never bring a correction in on their own.
      {"the same characters", QStringLiteral("“明天再见”"), QStringLiteral("明天再见"), QStringLiteral("“明天再见”")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(c.item, {{c.read, 0.9f}}), c.expected) << c.name;
  }
}

TEST(BurnedSubtitleOCRChoice, AnItemWhoseCharactersDontTellItsScriptTakesTheTasks) {
  using Variant = PipelineZhVariant;
  // The slip 汽 (or 弃 / 棄, the one character that tells the item's script)
  // mended to 气 / 氣; every other character is the same in both scripts.
  const QString simplifiedItem = QStringLiteral("今天天弃很好"), traditionalItem = QStringLiteral("今天天棄很好"),
                neutralItem = QStringLiteral("今天天汽很好");
  const QString simplified = QStringLiteral("今天天气很好"), traditional = QStringLiteral("今天天氣很好");
  struct Case {
    QString item;
    Variant variant;
    QString expected;
  } cases[] = {
      {simplifiedItem, Variant::simplified, simplified},   {simplifiedItem, Variant::traditional, simplified},
      {traditionalItem, Variant::simplified, traditional}, {traditionalItem, Variant::traditional, traditional},
      {neutralItem, Variant::simplified, simplified},      {neutralItem, Variant::traditional, traditional},
      {neutralItem, Variant::auto_, simplified},
  };
  // Whichever script the picture is read in.
  for (const QString& read : {simplified, traditional}) {
    for (const Case& c : cases) {
      EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(c.item, {{read, 0.9f}}, c.variant), c.expected)
          << c.item.toStdString() << " as " << toString(c.variant).toStdString() << ", read " << read.toStdString();
    }
  }
}

TEST(BurnedSubtitleOCRChoice, EveryCharacterWrittenInPlaceOfTheItemsIsReadSurely) {
  const QString item = QStringLiteral("他说这件事情已经解绝了");
  const QString mended = QStringLiteral("他说这件事情已经解决了");
  constexpr float cut = BurnedSubtitleOCR::kMinimumSymbolConfidence;
  // `text` read with 0.99 for every character but those given.
  auto read = [](const QString& text, std::vector<std::pair<int, float>> unsure) {
    Observation o{text, 0.95f, std::vector<float>(size_t(text.size()), 0.99f)};
    for (const auto& [at, confidence] : unsure) o.scalarConfidences[size_t(at)] = confidence;
    return o;
  };
  struct Case {
    const char* name;
    Observation observation;
    std::optional<QString> expected;
  } cases[] = {
      {"the mended character read surely", read(mended, {}), mended},
      {"the mended character just below the cut-off", read(mended, {{9, cut - 0.01f}}), std::nullopt},
      {"the mended character at the cut-off", read(mended, {{9, cut}}), mended},
      {"a second, unsure change beside the mended one", read(QStringLiteral("他说这件事情已经解决也"), {{10, cut - 0.05f}}),
       std::nullopt},
      {"an unsure character that the item has as well", read(mended, {{0, 0.2f}, {7, 0.3f}}), mended},
      {"no confidence for each character: the line's alone", Observation{mended, 0.6f, {0.1f}}, mended},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(item, {c.observation}), c.expected) << c.name;
  }
  // A mark the item lacks comes in only when read surely as well; a mark it
  // has stays even when the picture shows another one surely.
  const QString unmarked = QStringLiteral("明天在见");
  EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(unmarked, {read(QStringLiteral("明天，再见"), {{2, cut - 0.01f}})}),
            QStringLiteral("明天再见"));
  EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(unmarked, {read(QStringLiteral("明天，再见"), {{2, cut}})}),
            QStringLiteral("明天，再见"));
  EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(QStringLiteral("好的，我们走巴"), {read(QStringLiteral("好的。我们走吧"), {})}),
            QStringLiteral("好的，我们走吧"));
  // A line feed and trailing punctuation dropped from the reading keep the
  // confidences on their characters.
  Observation fed = read(QStringLiteral(" 他说这件事情\n已经解决了。"), {{11, cut - 0.01f}});
  EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(item, {fed}), std::nullopt);
  fed.scalarConfidences[11] = 0.99f;
  EXPECT_EQ(BurnedSubtitleOCR::chooseReplacement(item, {fed}), QStringLiteral("他说这件事情 已经解决了"));
}

class BurnedSubtitleOCRVideo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QTemporaryDir dir;
};

TEST_F(BurnedSubtitleOCRVideo, ReadsTheFirstSampleThenTheSecond) {
  // 10 frames per second; frame n shows captions[n].
  QStringList captions;
  auto show = [&](int frames, const QString& text) {
    for (int i = 0; i < frames; ++i) captions.append(text);
  };
  show(10, QStringLiteral("明天再见"));            // 0.0–1.0
  show(7, QString());                               // 1.0–1.7: nothing at the 50 % sample
  show(3, QStringLiteral("我们今天去公园散步"));  // 1.7–2.0: the 72 % sample
  show(6, QStringLiteral("明天再见"));            // 2.0–2.6: the 50 % sample matches the item
  show(4, QStringLiteral("明天在见"));            // 2.6–3.0: would change it if it were read
  show(5, QStringLiteral("明天再见"));            // 3.0–3.5
  const QString video = test::makeCaptionVideo(dir.path(), "captions", 10, captions);

  const std::vector<SubtitleItem> items = {
      {QStringLiteral("明天在见"), 0.0, 1.0},
      {QStringLiteral("我们今天去公圆散步"), 1.0, 2.0},
      {QStringLiteral("明天再见"), 2.0, 3.0},
      {QStringLiteral("明天在见"), 3.0, 3.0},  // no duration: sampled just after its start
      {QStringLiteral("好"), 0.0, 1.0},
  };
  std::vector<double> progress;
  const auto changes = BurnedSubtitleOCR::correct(video, items, [&](double f) { progress.push_back(f); });

  const std::vector<BurnedSubtitleOCR::Change> expected = {
      {0, QStringLiteral("明天在见"), QStringLiteral("明天再见")},
      {1, QStringLiteral("我们今天去公圆散步"), QStringLiteral("我们今天去公园散步")},
      {3, QStringLiteral("明天在见"), QStringLiteral("明天再见")},
  };
  EXPECT_EQ(changes, expected);
  EXPECT_EQ(progress, (std::vector<double>{0.2, 0.4, 0.6, 0.8, 1.0}));
}

TEST_F(BurnedSubtitleOCRVideo, CancellingStopsAtTheNextItem) {
  const QString video =
      test::makeCaptionVideo(dir.path(), "cancel", 10, QStringList(20, QStringLiteral("明天再见")));
  const std::vector<SubtitleItem> items(10, SubtitleItem(QStringLiteral("明天在见"), 0.0, 2.0));
  const auto token = CancellationToken::create();
  int reported = 0;
  const auto changes = BurnedSubtitleOCR::correct(video, items, [&](double) {
    if (++reported == 2) token->cancel();
  }, token);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].itemIndex, 1);
  EXPECT_EQ(reported, 2);
}

TEST_F(BurnedSubtitleOCRVideo, ACancelledTokenReadsNothing) {
  const QString video = test::makeCaptionVideo(dir.path(), "cancelled", 10, QStringList(10, QStringLiteral("明天再见")));
  const auto token = CancellationToken::create();
  token->cancel();
  bool progressed = false;
  EXPECT_TRUE(BurnedSubtitleOCR::correct(video, {SubtitleItem(QStringLiteral("明天在见"), 0.0, 1.0)},
                                         [&](double) { progressed = true; }, token)
                  .empty());
  EXPECT_FALSE(progressed);
}

TEST_F(BurnedSubtitleOCRVideo, AFrameWithinEightyMillisecondsOfASampleIsRead) {
  // 25 frames per second for one second: the last frame starts at 0.96 s.
  const QString video =
      test::makeCaptionVideo(dir.path(), "tail", 25, QStringList(25, QStringLiteral("明天再见")));
  struct Case {
    const char* name;
    double start, end;
    bool changed;
  } cases[] = {
      // Samples at 1.02 s and 1.0728 s: the first is 0.06 s after the last frame.
      {"first sample 0.06 s past the last frame", 0.9, 1.14, true},
      // Samples at 1.08 s and 1.1328 s: both more than 0.08 s past it.
      {"both samples over 0.08 s past the last frame", 0.96, 1.2, false},
  };
  for (const Case& c : cases) {
    const auto changes =
        BurnedSubtitleOCR::correct(video, {SubtitleItem(QStringLiteral("明天在见"), c.start, c.end)});
    EXPECT_EQ(changes.size(), c.changed ? 1u : 0u) << c.name;
  }
}

TEST_F(BurnedSubtitleOCRVideo, NothingWithoutAPicture) {
  const QString audio = test::makeToneAac(dir.filePath("tone.m4a"), 1.0);
  const std::vector<SubtitleItem> items = {{QStringLiteral("明天在见"), 0.0, 1.0}};
  bool progressed = false;
  struct Case {
    const char* name;
    QString path;
  } cases[] = {{"audio only", audio},
               {"missing file", dir.filePath("missing.mp4")},
               {"not media", dir.filePath("burned_subtitle_video_support.h")}};
  QFile junk(dir.filePath("burned_subtitle_video_support.h"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a video");
  junk.close();
  for (const Case& c : cases) {
    EXPECT_TRUE(BurnedSubtitleOCR::correct(c.path, items, [&](double) { progressed = true; }).empty()) << c.name;
  }
  EXPECT_FALSE(progressed);
  const QString video = test::makeCaptionVideo(dir.path(), "one", 10, QStringList(5, QStringLiteral("明天再见")));
  EXPECT_TRUE(BurnedSubtitleOCR::correct(video, {}).empty());
}

}  // namespace
}  // namespace vorlane
