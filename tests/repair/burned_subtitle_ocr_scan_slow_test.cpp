// The burned-in subtitle scan shared out over decoders and recognisers,
// against the scan as it ran one frame after the other.

#include "repair/burned_subtitle_ocr.h"

#include "core/media_probe.h"
#include "support/caption_video.h"
#include "support/gui_application.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <random>

namespace vorlane {

void PrintTo(const BurnedSubtitleOCR::Change& change, std::ostream* out) {
  *out << change.itemIndex << ": " << change.original.toStdString() << " -> " << change.replacement.toStdString();
}

namespace {

using Change = BurnedSubtitleOCR::Change;

// The scan as it ran before it was shared out: one generator, each whole
// frame read, one frame after the other on this thread. The shared-out scan
// must give exactly its changes.
std::vector<Change> sequentialScan(const QString& video, const std::vector<SubtitleItem>& items) {
  MediaProbe::FrameGenerator frames(video);
  std::vector<Change> changes;
  for (size_t index = 0; index < items.size(); ++index) {
    const SubtitleItem& item = items[index];
    const double span = std::max(item.end - item.start, BurnedSubtitleOCR::kMinimumSpan);
    for (const double fraction : {BurnedSubtitleOCR::kFirstSample, BurnedSubtitleOCR::kSecondSample}) {
      const auto frame =
          frames.sample(std::max(item.start + fraction * span, 0.0), 1 / BurnedSubtitleOCR::kFrameTolerance, 0);
      if (!frame) continue;
      const auto replacement = BurnedSubtitleOCR::chooseReplacement(item.text, BurnedSubtitleOCR::readFrame(frame->image));
      if (!replacement) continue;
      if (*replacement != item.text) changes.emplace_back(int(index), item.text, *replacement);
      break;
    }
  }
  return changes;
}

enum class Backdrop { flat, gradient, noise, bars };

// 640×360 pictures without captions; the noise is seeded, so every run draws the same.
const QImage& backdrop(Backdrop kind) {
  static const QImage pictures[] = {
      [] {
        QImage image(640, 360, QImage::Format_RGB32);
        image.fill(QColor(70, 90, 110));
        return image;
      }(),
      [] {
        QImage image(640, 360, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
          auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
          for (int x = 0; x < image.width(); ++x) row[x] = qRgb(x * 255 / 640, 60, y * 255 / 360);
        }
        return image;
      }(),
      [] {
        QImage image(640, 360, QImage::Format_RGB32);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> level(-14, 14);
        for (int y = 0; y < image.height(); ++y) {
          auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
          for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(90 + level(random), 100 + level(random), 110 + level(random));
        }
        return image;
      }(),
      test::renderTestCard(),
  };
  return pictures[int(kind)];
}

// `caption` (none when empty) centred in the lower part, white with a dark
// outline around its strokes, as subtitle renderers burn captions in.
QImage sceneFrame(Backdrop kind, const QString& caption) {
  test::ensureGuiApplication();
  QImage image = backdrop(kind).copy();
  if (caption.isEmpty()) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(40);
  QPainterPath path;
  path.addText(0, 0, font, caption);
  path.translate(QPointF(320, 300) - path.boundingRect().center());
  painter.strokePath(path, QPen(QColor(20, 20, 20), 4));
  painter.fillPath(path, Qt::white);
  return image;
}

class BurnedSubtitleOCRScan : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QTemporaryDir dir;
};

TEST_F(BurnedSubtitleOCRScan, SharedOutItGivesExactlyTheSequentialScansChanges) {
  // Ten frames a second, one second per item; what an item's first six
  // frames show (the 50 % sample) and its last four (the 72 % sample).
  struct Shot {
    Backdrop backdrop;
    QString first, second, heard;
  };
  const QString park = QStringLiteral("我们今天去公园散步");
  const QString parkSlip = QStringLiteral("我们今天去公圆散步");
  const QString bye = QStringLiteral("明天再见");
  const QString byeSlip = QStringLiteral("明天在见");
  const std::vector<Shot> shots = {
      {Backdrop::flat, bye, bye, byeSlip},     // corrected from the first sample
      {Backdrop::flat, {}, {}, byeSlip},       // nothing on screen
      {Backdrop::flat, {}, park, parkSlip},    // only the second sample shows it
      {Backdrop::flat, park, park, park},      // read as heard: no change
      {Backdrop::gradient, {}, {}, parkSlip},  // a shaded picture without a caption
      {Backdrop::gradient, bye, bye, byeSlip},
      {Backdrop::flat, QStringLiteral("欢迎收看本期节目"), QStringLiteral("欢迎收看本期节目"), bye},  // unrelated
      {Backdrop::noise, park, park, parkSlip},  // a caption over a busy picture
      {Backdrop::flat, QStringLiteral("歡迎來到臺灣"), QStringLiteral("歡迎來到臺灣"), QStringLiteral("欢迎来到台湾")},
      {Backdrop::noise, {}, bye, byeSlip},  // busy, the caption comes late
      {Backdrop::flat, QStringLiteral("我买了五个苹果"), QStringLiteral("我买了五个苹果"),
       QStringLiteral("我买了三个苹果")},                // a numeral is never changed
      {Backdrop::flat, bye, {}, QStringLiteral("好")},  // too short to change
  };
  QList<QImage> frames;
  std::vector<SubtitleItem> items;
  for (const Shot& shot : shots) {
    const double start = frames.size() / 10.0;
    const QImage first = sceneFrame(shot.backdrop, shot.first);
    const QImage second = sceneFrame(shot.backdrop, shot.second);
    for (int f = 0; f < 10; ++f) frames.append(f < 6 ? first : second);
    items.emplace_back(shot.heard, start, start + 1.0);
  }
  // Items out of time order, overlapping and without duration: a decoder then
  // reads back, and both samples may be one frame.
  items.emplace_back(byeSlip, 0.0, 1.0);
  items.emplace_back(parkSlip, 2.2, 3.0);
  items.emplace_back(byeSlip, 5.3, 5.3);
  items.emplace_back(parkSlip, 7.1, 7.9);
  const QString video = test::makeVideoOfFrames(dir.path(), "scenes", 10, frames);

  const std::vector<Change> expected = sequentialScan(video, items);
  ASSERT_GE(expected.size(), 6u);  // the video has things to correct
  std::vector<double> everyItem;
  for (size_t k = 1; k <= items.size(); ++k) everyItem.push_back(double(k) / double(items.size()));

  struct Sharing {
    const char* name;
    BurnedSubtitleOCR::ScanOptions options;
  } sharings[] = {
      {"one recogniser, one decoder", {1, 1, 0}},
      {"four recognisers, three decoders taking runs of three items", {4, 3, 3}},
      {"as chosen for this machine", {}},
  };
  for (const Sharing& sharing : sharings) {
    std::vector<double> progress;
    const auto changes = BurnedSubtitleOCR::correct(
        video, items, [&](double f) { progress.push_back(f); }, nullptr, sharing.options);
    EXPECT_EQ(changes, expected) << sharing.name;
    EXPECT_EQ(progress, everyItem) << sharing.name;
  }
}

TEST_F(BurnedSubtitleOCRScan, ABusyPictureGivesTheCalmPicturesCorrections) {
  // One second per caption: read as heard, a same-sounding slip, worded
  // otherwise. The replacement keeps the item's script and punctuation.
  struct Line {
    QString shown, heard, corrected;  // corrected: none when the item stays
  } lines[] = {
      {QStringLiteral("大家好，欢迎收看本期节目"), QStringLiteral("大家好，欢迎收看本期节目"), {}},
      {QStringLiteral("我们今天去公园散步"), QStringLiteral("我们今天去公圆散步"), QStringLiteral("我们今天去公园散步")},
      {QStringLiteral("这个问题其实并不复杂"), QStringLiteral("这个问题其实并不复杂"), {}},
      {QStringLiteral("我们先来看一下今天的天气"), QStringLiteral("我们先来看一下今天的天汽"),
       QStringLiteral("我们先来看一下今天的天气")},
      {QStringLiteral("明天我们继续聊这个话题"), QStringLiteral("明天我们继续聊这个话题"), {}},
      {QStringLiteral("明天我们继续聊这个话题"), QStringLiteral("明天，我们继续聊这个话提"),
       QStringLiteral("明天，我们继续聊这个话题")},
      {QStringLiteral("下面进入今天的正题"), QStringLiteral("刚才那段可以跳过去"), {}},
      // A Traditional item over a Simplified caption.
      {QStringLiteral("我们先来看一下今天的天气"), QStringLiteral("我們先來看一下今天的天汽"),
       QStringLiteral("我們先來看一下今天的天氣")},
  };
  std::vector<SubtitleItem> items;
  std::vector<Change> expected;
  for (const Line& line : lines) {
    const int k = int(items.size());
    items.emplace_back(line.heard, k, k + 1.0);
    if (!line.corrected.isEmpty()) expected.emplace_back(k, line.heard, line.corrected);
  }
  for (const auto& [name, kind] : {std::pair{"flat", Backdrop::flat}, std::pair{"test card", Backdrop::bars}}) {
    QList<QImage> frames;
    for (const Line& line : lines) frames.append(QList<QImage>(10, sceneFrame(kind, line.shown)));
    const QString video = test::makeVideoOfFrames(dir.path(), QString::fromLatin1(name).remove(' '), 10, frames);
    EXPECT_EQ(BurnedSubtitleOCR::correct(video, items), expected) << name;
  }
}

TEST_F(BurnedSubtitleOCRScan, CancellingWhileRecognisersAreBusyReturnsTheItemsDoneUntilThen) {
  // Twelve one-second items over a busy picture, each corrected; the caller
  // cancels when the third is reported, while the other recognisers are at
  // work on later items.
  const QImage shown = sceneFrame(Backdrop::noise, QStringLiteral("明天再见"));
  QList<QImage> frames;
  std::vector<SubtitleItem> items;
  for (int k = 0; k < 12; ++k) {
    for (int f = 0; f < 10; ++f) frames.append(shown);
    items.emplace_back(QStringLiteral("明天在见"), k, k + 1.0);
  }
  const QString video = test::makeVideoOfFrames(dir.path(), "busy", 10, frames);
  const auto token = CancellationToken::create();
  std::vector<double> progress;
  const auto changes = BurnedSubtitleOCR::correct(
      video, items,
      [&](double f) {
        progress.push_back(f);
        if (progress.size() == 3) token->cancel();
      },
      token, {4, 2, 3});
  EXPECT_EQ(progress, (std::vector<double>{1.0 / 12, 2.0 / 12, 3.0 / 12}));
  std::vector<Change> expected;
  for (int k = 0; k < 3; ++k) expected.emplace_back(k, QStringLiteral("明天在见"), QStringLiteral("明天再见"));
  EXPECT_EQ(changes, expected);
}

}  // namespace
}  // namespace vorlane
