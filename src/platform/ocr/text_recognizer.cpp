#include "platform/ocr/text_recognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace vorlane {
namespace {

// Recognition data for a language tag; empty for languages without data.
QString dataName(const QString& tag) {
  const QString t = tag.toLower();
  if (t == u"zh-hans" || t == u"zh-cn" || t == u"zh-sg") return QStringLiteral("chi_sim");
  if (t == u"zh-hant" || t == u"zh-tw" || t == u"zh-hk") return QStringLiteral("chi_tra");
  if (t == u"en" || t.startsWith(u"en-")) return QStringLiteral("eng");
  return {};
}

void quieten(tesseract::TessBaseAPI& api) {
  // Tesseract writes its own diagnostics to standard error by default. Where
  // they go is one setting of the whole process, read by every recogniser's
  // thread: it is written once, before the first recogniser that needs it.
  static const bool quiet = api.SetVariable("debug_file", "/dev/null");
  (void)quiet;
}

// Whether Tesseract can load the data for `name`; asked once per name and process.
bool hasData(const QString& name) {
  static std::mutex mutex;
  static QHash<QString, bool> known;
  const std::lock_guard lock(mutex);
  const auto it = known.constFind(name);
  if (it != known.constEnd()) return *it;
  tesseract::TessBaseAPI probe;
  quieten(probe);
  const bool ok = probe.Init(nullptr, name.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) == 0;
  probe.End();
  known.insert(name, ok);
  return ok;
}

// Chinese and full-width text is written without spaces; Tesseract puts one
// between many ideographs.
bool isWideScalar(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A line's scalars, each with the confidence of the symbol it was read as.
struct ReadScalar {
  char32_t c;
  float confidence;
};

std::vector<ReadScalar> joinWideCharacters(const std::vector<ReadScalar>& scalars) {
  std::vector<ReadScalar> out;
  for (size_t i = 0; i < scalars.size();) {
    const char32_t c = scalars[i].c;
    if (c == U' ' || c == U'\t' || c == U'\n') {
      size_t j = i;
      while (j < scalars.size() && (scalars[j].c == U' ' || scalars[j].c == U'\t' || scalars[j].c == U'\n')) ++j;
      const bool wideBefore = !out.empty() && isWideScalar(out.back().c);
      const bool wideAfter = j < scalars.size() && isWideScalar(scalars[j].c);
      if (!out.empty() && j < scalars.size() && !(wideBefore && wideAfter)) out.push_back({U' ', scalars[i].confidence});
      i = j;
      continue;
    }
    out.push_back(scalars[i]);
    ++i;
  }
  return out;
}

float unitConfidence(float percent) { return std::clamp(percent / 100.0f, 0.0f, 1.0f); }

// The symbols of the line the iterator is at, from its first to its last,
// with a space between words; the iterator is left at the line's last symbol.
std::vector<ReadScalar> lineScalars(tesseract::ResultIterator& it, float lineConfidence) {
  std::vector<ReadScalar> scalars;
  if (it.Empty(tesseract::RIL_SYMBOL)) return scalars;
  do {
    if (it.IsAtBeginningOf(tesseract::RIL_WORD) && !scalars.empty()) scalars.push_back({U' ', lineConfidence});
    std::unique_ptr<char[]> utf8(it.GetUTF8Text(tesseract::RIL_SYMBOL));
    if (!utf8) continue;
    const float confidence = unitConfidence(it.Confidence(tesseract::RIL_SYMBOL));
    for (const uint c : QString::fromUtf8(utf8.get()).toUcs4()) scalars.push_back({char32_t(c), confidence});
  } while (!it.IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_SYMBOL) && it.Next(tesseract::RIL_SYMBOL));
  return scalars;
}

// One initialised recogniser per thread (Tesseract's API objects are not
// shareable), re-initialised only when the language set changes.
struct ThreadRecognizer {
  std::unique_ptr<tesseract::TessBaseAPI> api;
  QString languages;
  ~ThreadRecognizer() {
    if (api) api->End();
  }
};

tesseract::TessBaseAPI* recognizerFor(const QString& languages) {
  thread_local ThreadRecognizer current;
  if (current.api && current.languages == languages) return current.api.get();
  if (current.api) current.api->End();
  current.api = std::make_unique<tesseract::TessBaseAPI>();
  current.languages.clear();
  quieten(*current.api);
  if (current.api->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
    current.api.reset();
    return nullptr;
  }
  current.languages = languages;
  return current.api.get();
}

}  // namespace

QRect TextRecognizer::regionPixels(const QImage& image, const Options& options) {
  const QSize picture = options.pictureSize.value_or(image.size());
  const int width = picture.width();
  const int height = picture.height();
  const QRectF roi = options.regionOfInterest.normalized() & QRectF(0, 0, 1, 1);
  const int left = int(std::lround(roi.x() * width));
  const int top = int(std::lround((1.0 - roi.y() - roi.height()) * height));
  const int right = int(std::lround((roi.x() + roi.width()) * width));
  const int bottom = int(std::lround((1.0 - roi.y()) * height));
  const QRect pixels = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(0, 0, width, height);
  if (pixels.width() <= 0 || pixels.height() <= 0) return {};
  return pixels.translated(-options.imageOffset) & image.rect();
}

namespace {

bool stopRequested(void* stop, int) { return static_cast<const std::stop_token*>(stop)->stop_requested(); }

bool channelsDiffer(QRgb a, QRgb b) {
  constexpr int k = TextRecognizer::kStrokeContrast;
  return std::abs(qRed(a) - qRed(b)) >= k || std::abs(qGreen(a) - qGreen(b)) >= k ||
         std::abs(qBlue(a) - qBlue(b)) >= k;
}

// The Tesseract data names of the options' languages that have data, in
// order, joined as Tesseract takes them; empty when none has.
QString dataNames(const TextRecognizer::Options& options) {
  QStringList names;
  for (const QString& tag : TextRecognizer::availableLanguages(options.languages)) {
    const QString name = dataName(tag);
    if (!names.contains(name)) names.append(name);
  }
  return names.join(QLatin1Char('+'));
}

}  // namespace

bool TextRecognizer::prepare(const Options& options) {
  const QString names = dataNames(options);
  return !names.isEmpty() && recognizerFor(names);
}

QStringList TextRecognizer::availableLanguages(const QStringList& languages) {
  QStringList out;
  for (const QString& tag : languages) {
    const QString name = dataName(tag);
    if (!name.isEmpty() && hasData(name)) out.append(tag);
  }
  return out;
}

std::optional<std::vector<TextRecognizer::Observation>> TextRecognizer::recognize(const QImage& image,
                                                                                  const Options& options) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;

  const QString names = dataNames(options);
  if (names.isEmpty()) return std::nullopt;

  const QRect pixels = regionPixels(image, options);
  if (pixels.isEmpty()) return std::nullopt;

  tesseract::TessBaseAPI* api = recognizerFor(names);
  if (!api) return std::nullopt;

  // Tesseract's OpenMP teams inside one recognition spin on their barriers
  // for no gain (a picture reads as fast on one thread), and recognitions
  // running side by side would multiply them: its parallel regions run on
  // the calling thread alone.
  omp_set_max_active_levels(0);

  // A grey picture (a cleaned caption line) goes in as it is, one byte a pixel.
  const bool grey = image.format() == QImage::Format_Grayscale8;
  const QImage pixelsRead = grey ? image : image.convertToFormat(QImage::Format_RGB888);
  api->SetPageSegMode(options.singleLine ? tesseract::PSM_SINGLE_LINE : tesseract::PSM_SINGLE_BLOCK);
  api->SetImage(pixelsRead.constBits(), pixelsRead.width(), pixelsRead.height(), grey ? 1 : 3,
                int(pixelsRead.bytesPerLine()));
  api->SetSourceResolution(96);
  api->SetRectangle(pixels.x(), pixels.y(), pixels.width(), pixels.height());
  tesseract::ETEXT_DESC monitor;
  std::stop_token stop = options.stop;
  if (stop.stop_possible()) {
    monitor.cancel = &stopRequested;
    monitor.cancel_this = &stop;
  }
  if (api->Recognize(stop.stop_possible() ? &monitor : nullptr) != 0 || stop.stop_requested()) {
    api->Clear();
    return std::nullopt;
  }

  std::vector<Observation> lines;
  const double minimumHeight = options.minimumTextHeight * options.pictureSize.value_or(image.size()).height();
  std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
  if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
    do {
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2)) continue;
      if (y2 - y1 < minimumHeight) continue;
      const float confidence = unitConfidence(it->Confidence(tesseract::RIL_TEXTLINE));
      const std::vector<ReadScalar> read = joinWideCharacters(lineScalars(*it, confidence));
      if (read.empty()) continue;
      Observation line{{}, confidence, {}};
      for (const ReadScalar& scalar : read) {
        line.text.append(QString::fromUcs4(&scalar.c, 1));
        line.scalarConfidences.push_back(scalar.confidence);
      }
      lines.push_back(std::move(line));
    } while (it->Next(tesseract::RIL_TEXTLINE));
  }
  it.reset();
  api->Clear();
  return lines;
}

bool TextRecognizer::mayHoldText(const QImage& image, const Options& options) {
  if (image.isNull()) return false;
  const QRect pixels = regionPixels(image, options);
  if (pixels.isEmpty()) return false;
  const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                         ? image
                         : image.convertToFormat(QImage::Format_RGB32);
  int steps = 0;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    const auto* below = y + 2 <= pixels.bottom() ? reinterpret_cast<const QRgb*>(rgb.constScanLine(y + 2)) : nullptr;
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
      if (x + 2 <= pixels.right() && channelsDiffer(row[x], row[x + 2])) ++steps;
      if (below && channelsDiffer(row[x], below[x])) ++steps;
      if (steps >= kStrokeSteps) return true;
    }
  }
  return false;
}

}  // namespace vorlane
