// The preview shows what the burned-in video will show, measured on the
// pictures: a bilingual task's two lines stand where the video burns them
// and clear of the preview's player bar; a line moved to 字幕轨 2 shows in
// the preview and in the video at its time, and a subtitle file that holds
// the main track alone says in its notice that it left that line out.

#include "export/subtitle_file_importer.h"
#include "support/media_fixtures.h"
#include "support/program/program_under_test.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

// A plain picture, so that whatever differs from it is the subtitles.
const QString kPicture = QStringLiteral("color=c=0x336699");

// Where the subtitles' pixels (fill, outline, shadow) lie in the lower half
// of a picture of a plain colour, but for `leftOut`.
QRect drawnText(const QImage& picture, const QRect& leftOut = {}) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < picture.height(); y += 4)
    for (int x = 0; x < picture.width(); x += 4) ++counts[picture.pixel(x, y)];
  const QRgb plain = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                       return a.second < b.second;
                     })->first;
  QRect found;
  for (int y = picture.height() / 2; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      if (leftOut.contains(x, y)) continue;
      const QRgb p = picture.pixel(x, y);
      const int difference = std::max({std::abs(qRed(p) - qRed(plain)), std::abs(qGreen(p) - qGreen(plain)),
                                       std::abs(qBlue(p) - qBlue(plain))});
      if (difference > 48) found |= QRect(x, y, 1, 1);
    }
  return found;
}

// Whether the preview's text spans the rows of its picture that the video's
// text spans of its frame, within 2.5 % of the height.
::testing::AssertionResult atTheSameHeight(const QRect& previewText, int pictureHeight, const QImage& frame) {
  const QRect burned = drawnText(frame);
  if (burned.isEmpty()) return ::testing::AssertionFailure() << "no subtitle in the video";
  const double rows[2][2] = {{double(previewText.top()) / pictureHeight, double(previewText.bottom() + 1) / pictureHeight},
                             {double(burned.top()) / frame.height(), double(burned.bottom() + 1) / frame.height()}};
  if (std::abs(rows[0][0] - rows[1][0]) > 0.025 || std::abs(rows[0][1] - rows[1][1]) > 0.025)
    return ::testing::AssertionFailure() << "the preview's text spans " << rows[0][0] << "–" << rows[0][1]
                                         << " of its height, the video's " << rows[1][0] << "–" << rows[1][1];
  return ::testing::AssertionSuccess();
}

class WindowPreviewAndVideo : public ::testing::Test {
 protected:
  AccessibleTree& tree() { return program_.tree(); }

  // The preview's picture: the canvas, the largest control that plays.
  std::optional<QRect> previewPicture() {
    std::optional<QRect> largest;
    for (const QString& name : {QStringLiteral("播放"), QStringLiteral("暂停")})
      for (const auto& node : program_.findAllTopToBottom(button(name))) {
        const QRect box = tree().extents(node);
        if (!largest || box.width() * box.height() > largest->width() * largest->height()) largest = box;
      }
    return largest;
  }

  // The top of the preview's player bar: of its play button and its slider,
  // the controls of that name under the picture.
  std::optional<int> playerBarTop(const QRect& picture) {
    std::optional<int> top;
    const QRect near = picture.adjusted(0, 0, 0, 80);
    for (const auto& query : {button("播放"), named("播放进度", AccessibleRole::slider)})
      for (const auto& node : program_.findAllTopToBottom(query)) {
        const QRect box = tree().extents(node);
        if (box == picture || !near.contains(box)) continue;
        top = std::min(top.value_or(box.top()), box.top());
      }
    return top;
  }

  // Moves the playhead with a click on the timeline's ruler.
  ::testing::AssertionResult seek(double seconds, double length) {
    const auto lanes = program_.waitFor(named("时间轴"));
    if (!lanes) return program_.notFound("the timeline");
    const QRect area = tree().extents(*lanes);
    program_.input().click(QPoint(area.left() + int(area.width() * seconds / length), area.top() + 10));
    return ::testing::AssertionSuccess();
  }

  // The preview's text once the picture rests: where it lies within the
  // picture, the play indicator in its middle left out.
  std::optional<QRect> previewText(const QRect& picture) {
    const std::optional<QImage> shown = program_.steadyPicture(picture);
    if (!shown) return std::nullopt;
    QRect indicator(0, 0, 50, 50);
    indicator.moveCenter(shown->rect().center());
    const QRect text = drawnText(*shown, indicator);
    if (text.isEmpty()) return std::nullopt;
    return text;
  }

  // The burned-in video's frame at `seconds`.
  QImage videoFrame(const QString& video, double seconds) {
    const QString frame = program_.files(QStringLiteral("frame-%1.png").arg(seconds));
    test::runFfmpeg({"-ss", QString::number(seconds), "-i", video, "-frames:v", "1", frame});
    return QImage(frame);
  }

  ::testing::AssertionResult burnTheVideo(QString* video) {
    if (auto exported = program_.exportVideoUnderItsProposedName(); !exported) return exported;
    *video = program_.files("talk_带字幕.mp4");
    if (!program_.waitUntil([&] { return QFileInfo(*video).size() > 0; }, 120s))
      return ::testing::AssertionFailure() << "no video written; " << program_.errors().right(2000).toStdString();
    return ::testing::AssertionSuccess();
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6},
                              {"我们", 3.0, 3.4}, {"讨论", 3.4, 3.9}, {"预算", 3.9, 4.5}}, {}}};
};

TEST_F(WindowPreviewAndVideo, ABilingualLineStandsWhereTheVideoBurnsItClearOfThePlayerBar) {
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.recognise(program_.makeCodedMedia("talk", 5.0, true, kPicture)));
  // Both languages (the stand-in service translates a line into itself).
  ASSERT_TRUE(program_.confirmAndTranslate());

  ASSERT_TRUE(seek(1.5, 5.0));
  const std::optional<QRect> picture = previewPicture();
  ASSERT_TRUE(picture) << program_.notFound("the preview").message();
  const std::optional<QRect> text = previewText(*picture);
  ASSERT_TRUE(text) << "no subtitle in the preview";
  const QRect onScreen = text->translated(picture->topLeft());
  // Whole inside the picture, and above the player bar.
  EXPECT_LT(onScreen.bottom(), picture->bottom()) << "the text runs to the picture's edge";
  const std::optional<int> bar = playerBarTop(*picture);
  ASSERT_TRUE(bar) << program_.notFound("the preview's player bar").message();
  EXPECT_LT(onScreen.bottom(), *bar) << "the text reaches down to " << onScreen.bottom() << ", the bar begins at "
                                     << *bar;

  // The video at the same moment has both lines at the same height.
  QString video;
  ASSERT_TRUE(burnTheVideo(&video));
  const QImage frame = videoFrame(video, 1.5);
  ASSERT_FALSE(frame.isNull());
  EXPECT_TRUE(atTheSameHeight(*text, picture->height(), frame));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowPreviewAndVideo, ALineOnTrackTwoIsBurnedInAndTheSubtitleFilesSayTheyLeaveItOut) {
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.recognise(program_.makeCodedMedia("talk", 5.0, true, kPicture)));
  // The second line (3.0–4.5 s) to 字幕轨 2 by its row's menu, then confirmed.
  const auto menus = program_.findAllTopToBottom(button("拆分、合并或删除"));
  ASSERT_EQ(menus.size(), 2) << program_.dump().toStdString();
  program_.input().click(tree().extents(menus[1]).center());
  ASSERT_TRUE(program_.click(named("移到其他字幕轨", AccessibleRole::menuItem)));
  ASSERT_TRUE(program_.click(named("字幕轨 2", AccessibleRole::menuItem)));
  ASSERT_TRUE(program_.waitUntil([&] { return program_.findAllTopToBottom(named("中文字幕")).size() == 1; }, 10s))
      << program_.dump().toStdString();
  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.waitFor(button("修改中文"))) << program_.notFound("the confirmed Chinese").message();

  // The preview shows it at its time.
  ASSERT_TRUE(seek(3.7, 5.0));
  const std::optional<QRect> picture = previewPicture();
  ASSERT_TRUE(picture) << program_.notFound("the preview").message();
  const std::optional<QRect> text = previewText(*picture);
  ASSERT_TRUE(text) << "the preview shows no overlay line at 3.7 s";

  // The video burns it there too, at the preview's height; the main line
  // before it as well.
  QString video;
  ASSERT_TRUE(burnTheVideo(&video));
  const QImage overlayFrame = videoFrame(video, 3.7);
  ASSERT_FALSE(overlayFrame.isNull());
  EXPECT_TRUE(atTheSameHeight(*text, picture->height(), overlayFrame)) << "at the overlay line's time, 3.7 s";
  const QImage mainFrame = videoFrame(video, 1.5);
  EXPECT_FALSE(drawnText(mainFrame).isEmpty()) << "the main line is gone from the video";

  // An SRT holds the main track alone, and the notice says so.
  ASSERT_TRUE(program_.chooseExportFormat("SRT（剪映 / 通用）"));
  ASSERT_TRUE(program_.clickButton("继续"));
  ASSERT_TRUE(program_.answerFileDialog("clip"));
  AccessibleTree::Query notice;
  notice.nameContains = "字幕导出成功";
  const auto shown = program_.waitFor(notice, 30s);
  ASSERT_TRUE(shown) << program_.notFound("the export notice").message();
  EXPECT_TRUE(tree().name(*shown).contains("字幕轨 2 的 1 条字幕只保存在 FCPXML 和带字幕视频中"))
      << tree().name(*shown).toStdString();
  QFile srt(program_.files("clip_中文.srt"));
  ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
  const SubtitleFileImporter::Result read = SubtitleFileImporter::parse(QString::fromUtf8(srt.readAll()));
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_EQ(read.items.front().text, "大家好今天开会");
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
