/*
 * Draws captions with Qt at known places and sizes, then checks what TextRecognizer reads, what
 * its quick mayHoldText test answers and which lines CaptionLines cuts out. Options give the
 * region and the minimum text height as fractions of the picture, with the region counted from the
 * bottom. A recognition that ran returns a list, possibly empty, while an unusable or stopped
 * request returns no value, so the tests check for a value before they look at lines. Expectations
 * depend on the installed language data and on the font the pictures are drawn with.
 */
#include "platform/ocr/text_recognizer.h"
#include "platform/ocr/caption_lines.h"
#include "platform/transform/chinese_script_converter.h"
#include "support/caption_video.h"
#include "support/gui_application.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <random>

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
  // Qt needs a GUI application object before fonts and text can be used, so helpers that draw text
  // ask for it first.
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
    // The box spans the full width and two text sizes in height around the wanted centre. For 0.85
    // of 360 rows and 36 pixels it runs from row 270 to 342, with its middle at 306.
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

// The region used by most tests here. On 640 by 360 it covers columns 16 to 624 and, counted from
// the top, about rows 196 to 351. The minimum height comes to 6.5 pixels.
TextRecognizer::Options subtitleRegion() {
  TextRecognizer::Options o;
  o.minimumTextHeight = 0.018;
  o.regionOfInterest = QRectF(0.025, 0.025, 0.95, 0.43);
  return o;
}

TEST(TextRecognizer, InstalledLanguageDataIsFound) {
  // The unknown language is left out without failing the query, and the others come back in the
  // order asked for.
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
    // One caption must come back as one line; a reading split into pieces would fail here even if
    // its characters were right.
    ASSERT_EQ(lines->size(), 1u) << texts(*lines).join('|').toStdString();
    EXPECT_EQ(lines->front().text, c.shown);
    // The same 0.48 serves further down as the limit that stray readings on pictures without
    // captions must stay under.
    EXPECT_GT(lines->front().confidence, 0.48f);
    EXPECT_LE(lines->front().confidence, 1.0f);
  }
}

TEST(TextRecognizer, ReadsLatinLettersOfAnEnglishLine) {
  const auto lines = TextRecognizer::recognize(render({{QStringLiteral("See you tomorrow"), 0.85, 36}}), {});
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 1u);
  QString letters = lines->front().text;
  // Word gaps are not part of this check, so a reading that places spaces differently still passes
  // if the letters agree.
  letters.remove(QLatin1Char(' '));
  EXPECT_EQ(letters, QStringLiteral("Seeyoutomorrow"));
}

TEST(TextRecognizer, ReadsOnlyTheRegionOfInterest) {
  // The region counts from the bottom: the caption near the top is outside it.
  const QImage image = render({{QStringLiteral("上方的标题"), 0.15, 36}, {QStringLiteral("下方的字幕"), 0.85, 36}});
  // The region begins near row 196, so the caption centred at row 54 lies outside it and the one
  // at row 306 inside.
  const auto lower = TextRecognizer::recognize(image, subtitleRegion());
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(texts(*lower), QStringList{QStringLiteral("下方的字幕")});

  TextRecognizer::Options upper;
  // Counted from the bottom, 0.55 to 0.98 is about rows 7 to 162 from the top, which holds the
  // upper caption alone.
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
  // Dropping the line is still a successful read: there is a value, and its list is empty.
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->empty()) << texts(*lines).join('|').toStdString();
}

TEST(TextRecognizer, PictureWithoutTextGivesNoLines) {
  const auto lines = TextRecognizer::recognize(render({}), subtitleRegion());
  // Finding nothing must stay distinct from failing, or a caller could not tell an empty picture
  // from a broken request.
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
  // Four separate reasons to fail: a null picture, no usable language, a region of zero width, and
  // a region that starts at 1.5 widths, beyond the right edge.
  EXPECT_FALSE(TextRecognizer::recognize(QImage(), {}).has_value());
  EXPECT_FALSE(TextRecognizer::recognize(image, noLanguage).has_value());
  EXPECT_FALSE(TextRecognizer::recognize(image, emptyRegion).has_value());
  EXPECT_FALSE(TextRecognizer::recognize(image, outside).has_value());
}

// A caller may pass just a cut-out, with pictureSize giving the whole picture and imageOffset the
// place of the cut-out's top left corner. The fractions in the options keep referring to the whole
// picture, so results must not change.
TEST(TextRecognizer, APartOfThePictureCoveringTheRegionReadsAsTheWholePicture) {
  const QImage whole = render({{QStringLiteral("我们今天去公园散步"), 0.78, 48}, {QStringLiteral("明天再见"), 0.93, 24}});
  const auto expected = TextRecognizer::recognize(whole, subtitleRegion());
  ASSERT_TRUE(expected.has_value());
  ASSERT_EQ(expected->size(), 2u) << texts(*expected).join('|').toStdString();
  struct Case {
    const char* name;
    // Each part contains the whole region, rows 196 to 351 and columns 16 to 624. The last one
    // also cuts columns, which brings the horizontal offset into play.
    QRect part;
  } cases[] = {
      {"the region's rows exactly", QRect(0, 196, 640, 155)},
      {"rows around the region", QRect(0, 176, 640, 184)},
      {"rows and columns around it", QRect(8, 190, 624, 170)},
  };
  for (const Case& c : cases) {
    TextRecognizer::Options options = subtitleRegion();
    options.pictureSize = whole.size();
    options.imageOffset = c.part.topLeft();
    const auto lines = TextRecognizer::recognize(whole.copy(c.part), options);
    ASSERT_TRUE(lines.has_value()) << c.name;
    ASSERT_EQ(lines->size(), expected->size()) << c.name;
    for (size_t i = 0; i < lines->size(); ++i) {
      EXPECT_EQ((*lines)[i].text, (*expected)[i].text) << c.name;
      // Equal confidence is stricter than equal text: a region shifted by a row might read the
      // same but would probably score differently.
      EXPECT_EQ((*lines)[i].confidence, (*expected)[i].confidence) << c.name;
    }
  }
  // The minimum height is a fraction of the whole picture, not of the part:
  // 0.1 of 360 rows keeps the line 48 pixels high and drops the one of 24.
  TextRecognizer::Options tall = subtitleRegion();
  // Measured against the part's 155 rows, 0.1 would be just 15.5 pixels and the smaller line would
  // wrongly stay; against 360 rows it is 36.
  tall.minimumTextHeight = 0.1;
  tall.pictureSize = whole.size();
  tall.imageOffset = QPoint(0, 196);
  const auto lines = TextRecognizer::recognize(whole.copy(0, 196, 640, 155), tall);
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(texts(*lines), QStringList{QStringLiteral("我们今天去公园散步")});
}

TEST(TextRecognizer, AStopRequestedEndsTheRecognitionAsAFailure) {
  const QImage image = render({{QStringLiteral("我们今天去公园散步"), 0.85, 36}});
  std::stop_source source;
  TextRecognizer::Options options = subtitleRegion();
  options.stop = source.get_token();
  // A stop that may come but has not reads as without one.
  const auto read = TextRecognizer::recognize(image, options);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(texts(*read), QStringList{QStringLiteral("我们今天去公园散步")});
  // The options still hold a token of this source, so the same request that succeeded above must
  // now return no value.
  source.request_stop();
  EXPECT_FALSE(TextRecognizer::recognize(image, options).has_value());
}

// One caption line drawn into a picture: fill colour, outline (none when
// transparent), pixel size, and the box it is centred in.
struct Stroke {
  QString text;
  QColor fill, outline;
  int pixelSize;
  QPointF centre;  // fractions of the picture, from the top left
  // With AlignLeft or AlignRight, the x of centre gives the left or right edge of the text instead
  // of its middle.
  Qt::Alignment align = Qt::AlignHCenter;
};

// The background comes by value and QImage copies on write, so one picture can serve as the base
// of many cases without being drawn on.
QImage paint(QImage background, const std::vector<Stroke>& strokes) {
  test::ensureGuiApplication();
  QPainter painter(&background);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Stroke& s : strokes) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(s.pixelSize);
    QPainterPath path;
    path.addText(0, 0, font, s.text);
    // Placement goes by the box of the glyph shapes, not by the font's line height, so the visible
    // strokes themselves end up centred on the wanted row.
    const QRectF box = path.boundingRect();
    const double cx = s.centre.x() * background.width();
    const double dx = s.align == Qt::AlignLeft ? cx - box.left() : s.align == Qt::AlignRight ? cx - box.right()
                                                                                             : cx - box.center().x();
    path.translate(dx, s.centre.y() * background.height() - box.center().y());
    // The outline around the strokes, as subtitle renderers draw it.
    if (s.outline.alpha()) painter.strokePath(path, QPen(s.outline, 2 * std::max(2, s.pixelSize / 12)));
    // Filling after stroking covers the inner half of the pen. At 30 pixels the pen is 2 * max(2,
    // 30 / 12) = 4 wide, which leaves an outline of 2 pixels outside the letters.
    painter.fillPath(path, s.fill);
  }
  return background;
}

QImage plain(QColor colour) {
  QImage image(640, 360, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QImage shaded(const std::function<QRgb(int x, int y)>& colour) {
  QImage image(640, 360, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    // Format_RGB32 stores each pixel as one QRgb, which allows writing whole rows this way;
    // another format would need other code.
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = colour(x, y);
  }
  return image;
}

// The fixed seed repeats the same picture in each run. The amplitude must stay at 120 or below:
// 100 gives levels from 20 to 220, while more than 120 could go below zero and wrap in qRgb. Each
// channel draws its own value, so the noise is coloured.
QImage noise(int amplitude) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> level(-amplitude, amplitude);
  return shaded([&](int, int) { return qRgb(120 + level(random), 120 + level(random), 120 + level(random)); });
}

TEST(TextRecognizer, ARegionWithoutStrokesIsToldApartFromEveryCaption) {
  const QColor none = Qt::transparent;
  const QImage grey = plain(QColor(70, 90, 110));
  struct Case {
    const char* name;
    QImage picture;
    // The two answers do not weigh the same. False claims that reading is pointless and must never
    // be given for a caption; true just means that the picture has to be read.
    bool mayHoldText;
  } cases[] = {
      // Captions inside the region, in many looks: never taken for empty.
      {"white 36 px at the bottom centre", paint(grey, {{"明天再见", Qt::white, none, 36, {0.5, 0.85}}}), true},
      {"white 12 px", paint(grey, {{"明天再见", Qt::white, none, 12, {0.5, 0.85}}}), true},
      {"white 72 px", paint(grey, {{"明天再见", Qt::white, none, 72, {0.5, 0.75}}}), true},
      {"one character", paint(grey, {{"好", Qt::white, none, 30, {0.5, 0.85}}}), true},
      {"Latin letters", paint(grey, {{"See you", Qt::white, none, 30, {0.5, 0.85}}}), true},
      {"black on a light picture",
       paint(plain(QColor(235, 235, 225)), {{"明天再见", Qt::black, none, 30, {0.5, 0.85}}}), true},
      {"yellow with a dark outline", paint(grey, {{"明天再见", QColor(255, 220, 0), Qt::black, 30, {0.5, 0.85}}}),
       true},
      {"faint grey on grey",
       paint(plain(QColor(120, 120, 120)), {{"明天再见", QColor(140, 140, 140), none, 30, {0.5, 0.85}}}), true},
      {"red on a blue of like brightness",
       paint(plain(QColor(60, 60, 230)), {{"明天再见", QColor(200, 40, 40), none, 30, {0.5, 0.85}}}), true},
      {"at the left edge", paint(grey, {{"明天再见", Qt::white, none, 30, {0.03, 0.85}, Qt::AlignLeft}}), true},
      {"at the right edge", paint(grey, {{"明天再见", Qt::white, none, 30, {0.97, 0.85}, Qt::AlignRight}}), true},
      {"at the top of the region", paint(grey, {{"明天再见", Qt::white, none, 20, {0.5, 0.57}}}), true},
      {"just above the bottom margin", paint(grey, {{"明天再见", Qt::white, none, 14, {0.5, 0.955}}}), true},
      {"over a gradient",
       paint(shaded([](int x, int y) { return qRgb(x * 255 / 639, 80, y * 255 / 359); }),
             {{"明天再见", Qt::white, Qt::black, 30, {0.5, 0.85}}}),
       true},
      // Pictures without captions.
      {"plain grey", grey, false},
      {"plain black", plain(Qt::black), false},
      {"plain white", plain(Qt::white), false},
      {"plain saturated red", plain(QColor(230, 0, 0)), false},
      {"left-to-right gradient over the whole range",
       shaded([](int x, int) { return qRgb(x * 255 / 639, x * 255 / 639, x * 255 / 639); }), false},
      {"top-to-bottom colour gradient", shaded([](int, int y) { return qRgb(y * 255 / 359, 40, 255 - y * 255 / 359); }),
       false},
      {"radial vignette",
       shaded([](int x, int y) {
         // Falls smoothly from 220 in the middle to 37 in the corners, where the distance is about
         // 367, so the clamp never makes a hard edge.
         const int v = std::clamp(220 - int(std::hypot(x - 320, y - 180) / 2), 0, 255);
         return qRgb(v, v, v);
       }),
       false},
      {"a title above the region only", paint(grey, {{"本期节目", Qt::white, none, 36, {0.5, 0.2}}}), false},
      // Busy pictures are read: they are not flat, whatever they show.
      {"fine noise", noise(14), true},
      {"strong noise", noise(100), true},
  };
  const TextRecognizer::Options options = subtitleRegion();
  for (const Case& c : cases) {
    EXPECT_EQ(TextRecognizer::mayHoldText(c.picture, options), c.mayHoldText) << c.name;
    // Pictures that may hold text need no further check here; the rest of the loop confirms the
    // negative answers.
    if (c.mayHoldText) continue;
    // Where the test finds nothing, recognition finds no line a scan would keep.
    const auto lines = TextRecognizer::recognize(c.picture, options);
    ASSERT_TRUE(lines.has_value()) << c.name;
    // Recognition may still return stray lines on such a picture; they are accepted as long as
    // their confidence stays below the limit.
    for (const auto& line : *lines) EXPECT_LT(line.confidence, 0.48f) << c.name << ": " << line.text.toStdString();
  }
  // The same pictures cut to the region's rows say the same.
  for (const Case& c : cases) {
    TextRecognizer::Options part = options;
    part.pictureSize = c.picture.size();
    // The cut starts at row 190, a little above the region, and runs to the bottom row, so the
    // whole region is still present.
    part.imageOffset = QPoint(0, 190);
    EXPECT_EQ(TextRecognizer::mayHoldText(c.picture.copy(0, 190, 640, 170), part), c.mayHoldText) << c.name;
  }
}

TEST(CaptionLines, FindsTheOutlinedCaptionLinesAndReadsThemAsOnACalmPicture) {
  const QColor none = Qt::transparent;
  const QImage grey = plain(QColor(70, 90, 110));
  const QString park = QStringLiteral("我们今天去公园散步");
  const QString english = QStringLiteral("Tomorrow");
  struct Case {
    const char* name;
    QImage picture;
    // An empty list is a demand too: text without an outline, the bare test card and a title above
    // the region must each yield no line.
    QStringList lines;  // read from the lines found, top to bottom, in Simplified script
  } cases[] = {
      {"white outlined on grey", paint(grey, {{park, Qt::white, Qt::black, 30, {0.5, 0.85}}}), {park}},
      {"white outlined on the test card", paint(test::renderTestCard(), {{park, Qt::white, Qt::black, 30, {0.5, 0.85}}}), {park}},
      {"two lines on the test card",
       paint(test::renderTestCard(), {{park, Qt::white, Qt::black, 28, {0.5, 0.78}}, {english, Qt::white, Qt::black, 28, {0.5, 0.9}}}),
       {park, english}},
      {"a caption without an outline", paint(grey, {{park, Qt::white, none, 30, {0.5, 0.85}}}), {}},
      {"the test card alone", test::renderTestCard(), {}},
      {"a title above the region", paint(grey, {{park, Qt::white, Qt::black, 30, {0.5, 0.2}}}), {}},
  };
  const TextRecognizer::Options options = subtitleRegion();
  TextRecognizer::Options lineOptions;
  // Each ink picture already holds one cut-out line, so it is read as a single line with the
  // default region instead of the subtitle region.
  lineOptions.singleLine = true;
  for (const Case& c : cases) {
    const auto found = CaptionLines::find(c.picture, TextRecognizer::regionPixels(c.picture, options), 7);
    QStringList read;
    for (const auto& line : found) {
      // The line's position is in pixels of the whole picture, the same coordinates that
      // regionPixels returns.
      EXPECT_TRUE(TextRecognizer::regionPixels(c.picture, options).contains(line.pixels)) << c.name;
      const auto lines = TextRecognizer::recognize(line.ink, lineOptions);
      ASSERT_TRUE(lines.has_value()) << c.name;
      // Both Chinese models read: either script may come back.
      for (const auto& l : *lines) read.append(ChineseScriptConverter::toSimplified(l.text).value_or(l.text));
    }
    // Compares the joined list, so a missing line, an extra one or a wrong order fails as well as
    // a misread character.
    EXPECT_EQ(read, c.lines) << c.name << ": " << read.join('|').toStdString();
  }
}

}  // namespace
}  // namespace vorlane
