#pragma once

// On-device text recognition of a still picture: the text lines found in a
// region of the image, each with the recogniser's confidence.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>
#include <vector>

namespace vorlane {

struct TextRecognizer {
  struct Options {
    // Languages in order of preference, as BCP 47 tags ("zh-Hans", "zh-Hant",
    // "en-US"); tags without installed recognition data are left out.
    QStringList languages{QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en-US")};
    // Lines lower than this fraction of the image height are dropped.
    double minimumTextHeight = 0;
    // The part of the image to read, normalised to 0…1 with the origin at the
    // bottom left; the whole image by default.
    QRectF regionOfInterest{0, 0, 1, 1};
    // When the image is only a part of a larger picture: that picture's size
    // and where the image's top-left pixel lies in it. The region of interest
    // and the minimum text height then refer to the whole picture, and the
    // part read is the region's pixels within the image (an image covering
    // the region reads exactly as the whole picture would).
    std::optional<QSize> pictureSize;
    QPoint imageOffset;
    // Requesting a stop ends a recognition in progress between two words; the
    // request then fails.
    std::stop_token stop;
    // The region holds one line of text (a caption line found in the
    // picture): it is read as one line, not laid out into blocks.
    bool singleLine = false;
  };

  struct Observation {
    QString text;            // one line, without a trailing line feed
    float confidence = 0;    // 0…1
    // One for each Unicode scalar of `text`: the confidence (0…1) of the
    // symbol it was read as; a space put between two words takes the line's.
    std::vector<float> scalarConfidences;
  };

  // The text lines of the image, top to bottom. Spaces the recogniser puts
  // between Chinese characters are removed. The Chinese models read a Latin
  // line's letters but may run its words together.
  // None when the request fails (an empty or unreadable image, no usable
  // language data, an empty region); an image without text gives an empty
  // list. Thread-safe: each thread keeps its own recogniser.
  static std::optional<std::vector<Observation>> recognize(const QImage& image, const Options& options);

  // Whether the region of the image may hold text: false only when nothing
  // in it differs from its neighbour two pixels to the right or below by
  // kStrokeContrast levels or more in some colour channel, at least
  // kStrokeSteps times (a flat or gently shaded picture, whatever its colour),
  // where no recogniser finds a line. A cheap test before recognize(); false
  // as well when recognize() would fail for an empty region.
  static bool mayHoldText(const QImage& image, const Options& options);
  static constexpr int kStrokeContrast = 8;  // of 255
  static constexpr int kStrokeSteps = 16;

  // Loads the calling thread's recogniser for the options' languages ahead of
  // its first picture (it takes a good part of a second); false when there
  // is no usable language data.
  static bool prepare(const Options& options);

  // The pixels of the image that a recognition reads: the region of
  // interest in the image (top-left origin), clipped to the picture and the
  // image; empty when nothing is left.
  static QRect regionPixels(const QImage& image, const Options& options);

  // The languages of `options.languages` that have recognition data here.
  static QStringList availableLanguages(const QStringList& languages);
};

}  // namespace vorlane
