#pragma once

// On-device text recognition of a still picture: the text lines found in a
// region of the image, each with the recogniser's confidence.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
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
  };

  struct Observation {
    QString text;            // one line, without a trailing line feed
    float confidence = 0;    // 0…1
  };

  // The text lines of the image, top to bottom. Spaces the recogniser puts
  // between Chinese characters are removed. The Chinese models read a Latin
  // line's letters but may run its words together.
  // None when the request fails (an empty or unreadable image, no usable
  // language data, an empty region); an image without text gives an empty
  // list. Thread-safe: each thread keeps its own recogniser.
  static std::optional<std::vector<Observation>> recognize(const QImage& image, const Options& options);

  // The languages of `options.languages` that have recognition data here.
  static QStringList availableLanguages(const QStringList& languages);
};

}  // namespace vorlane
