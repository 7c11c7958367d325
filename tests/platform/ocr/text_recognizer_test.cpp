#include "platform/ocr/text_recognizer.h"
#include "support/gui_application.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>

namespace vorlane {
namespace {

struct Caption {
  QString text;
  double centreY;   // fraction of the height from the top
  int pixelSize;
};

// White captions with a dark outline on a mid-grey picture, as burned-in
// subtitles usually look.
QImage render(const std::vector<Caption>& captions, int width = 640, int height = 360) {
  test::ensureGuiApplication();
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(70, 90, 110));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const Caption& c : captions) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(c.pixelSize);
    painter.setFont(font);
    const QRect box(0, int(c.centreY * height) - c.pixelSize, width, 2 * c.pixelSize);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, c.text);
  }
  return image;
}

QStringList texts(const std::vector<TextRecognizer::Observation>& lines) {
  QStringList out;
  for (const auto& l : lines) out.append(l.text);
  return out;
}

TextRecognizer::Options subtitleRegion() {
  TextRecognizer::Options o;
  o.minimumTextHeight = 0.018;
  o.regionOfInterest = QRectF(0.025, 0.025, 0.95, 0.43);
  return o;
}

TEST(TextRecognizer, InstalledLanguageDataIsFound) {
  EXPECT_EQ(TextRecognizer::availableLanguages({"zh-Hans", "zh-Hant", "en-US", "xx-Unknown"}),
            (QStringList{"zh-Hans", "zh-Hant", "en-US"}));
}

TEST(TextRecognizer, ReadsChineseLinesWithoutSpacesBetweenCharacters) {
  struct Case {
    QString shown;
  } cases[] = {{QStringLiteral("明天再见")}, {QStringLiteral("我们今天去公园散步")}, {QStringLiteral("歡迎來到臺灣")}};
  for (const Case& c : cases) {
    const auto lines = TextRecognizer::recognize(render({{c.shown, 0.85, 36}}), subtitleRegion());
    ASSERT_TRUE(lines.has_value()) << c.shown.toStdString();
    ASSERT_EQ(lines->size(), 1u) << texts(*lines).join('|').toStdString();
    EXPECT_EQ(lines->front().text, c.shown);
    EXPECT_GT(lines->front().confidence, 0.48f);
    EXPECT_LE(lines->front().confidence, 1.0f);
  }
}

TEST(TextRecognizer, ReadsLatinLettersOfAnEnglishLine) {
  const auto lines = TextRecognizer::recognize(render({{QStringLiteral("See you tomorrow"), 0.85, 36}}), {});
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 1u);
  QString letters = lines->front().text;
  letters.remove(QLatin1Char(' '));
  EXPECT_EQ(letters, QStringLiteral("Seeyoutomorrow"));
}

TEST(TextRecognizer, ReadsOnlyTheRegionOfInterest) {
  // The region counts from the bottom: the caption near the top is outside it.
  const QImage image = render({{QStringLiteral("上方的标题"), 0.15, 36}, {QStringLiteral("下方的字幕"), 0.85, 36}});
  const auto lower = TextRecognizer::recognize(image, subtitleRegion());
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(texts(*lower), QStringList{QStringLiteral("下方的字幕")});

  TextRecognizer::Options upper;
  upper.regionOfInterest = QRectF(0.025, 0.55, 0.95, 0.43);
  const auto top = TextRecognizer::recognize(image, upper);
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(texts(*top), QStringList{QStringLiteral("上方的标题")});
}

TEST(TextRecognizer, DropsLinesBelowTheMinimumHeight) {
  const QImage image = render({{QStringLiteral("很小的字"), 0.85, 10}});
  TextRecognizer::Options tall;
  tall.minimumTextHeight = 0.1;  // 36 pixels of 360
  const auto lines = TextRecognizer::recognize(image, tall);
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->empty()) << texts(*lines).join('|').toStdString();
}

TEST(TextRecognizer, PictureWithoutTextGivesNoLines) {
  const auto lines = TextRecognizer::recognize(render({}), subtitleRegion());
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->empty());
}

TEST(TextRecognizer, UnusableRequestsFail) {
  const QImage image = render({{QStringLiteral("字幕"), 0.85, 36}});
  TextRecognizer::Options noLanguage;
  noLanguage.languages = {"xx-Unknown"};
  TextRecognizer::Options emptyRegion;
  emptyRegion.regionOfInterest = QRectF(0.5, 0.5, 0, 0.2);
  TextRecognizer::Options outside;
  outside.regionOfInterest = QRectF(1.5, 0, 0.5, 1);
  EXPECT_FALSE(TextRecognizer::recognize(QImage(), {}).has_value());
  EXPECT_FALSE(TextRecognizer::recognize(image, noLanguage).has_value());
  EXPECT_FALSE(TextRecognizer::recognize(image, emptyRegion).has_value());
  EXPECT_FALSE(TextRecognizer::recognize(image, outside).has_value());
}

}  // namespace
}  // namespace vorlane
