/*
 * Finds the media files of a dataset folder and pairs each with its reference transcript through
 * the shared sample name. findReference tries the suffixes in order, reads the first usable file,
 * and for subtitles parses timed items and joins their texts. WebVTT items are also cut to the
 * manifest's segment and shifted to start at zero. orphanReferences works the other way round,
 * from reference files back to media. No state is kept beyond constant tables built on first use.
 */
#include "evaluation/eval_dataset.h"

#include "core/script_reader.h"
#include "evaluation/text_trim.h"
#include "export/srt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace vorlane::EvalRunner {

namespace {

// Unicode scalar order, case-sensitive (QString's own order compares UTF-16
// units, which differs beyond the Basic Multilingual Plane).
bool scalarLess(const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); }

// The text after the last dot of a file name; none for a name without a dot
// or whose only dot leads it (".hidden").
QString extensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // Covers both -1 (no dot) and 0 (leading dot). "clip.final.MP4" gives "MP4", with its case kept,
  // so callers lowercase it before comparing.
  if (dot <= 0) return {};
  return name.mid(dot + 1);
}

QString withoutExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0) return name;
  return name.left(dot);
}

// The entries directly in the folder, hidden ones included.
QFileInfoList entries(const QString& folder) {
  const QDir dir(folder);
  if (!dir.exists()) return {};
  return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

// Expects an entry of referenceSuffixes, not a file name. Whatever matches none of the three
// endings counts as plain text, so a new suffix of another kind needs its own line here.
ReferenceKind kindOfSuffix(const QString& suffix) {
  if (suffix.endsWith(QLatin1String(".docx"))) return ReferenceKind::docx;
  if (suffix.endsWith(QLatin1String(".srt"))) return ReferenceKind::srt;
  if (suffix.endsWith(QLatin1String(".vtt"))) return ReferenceKind::vtt;
  return ReferenceKind::txt;
}

bool isVTTLineEnd(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar(0x2028) || c == QChar(0x2029);
}

// Lines ending at LF, CR, CR LF (one end), U+0085, U+2028 and U+2029.
QStringList vttLines(const QString& text) {
  QStringList lines;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (!isVTTLineEnd(c)) {
      current.append(c);
      continue;
    }
    lines.append(current);
    current.clear();
    // Steps over the LF of a CR LF pair. Otherwise "a\r\nb" would give an empty line between "a"
    // and "b", and parseVTT takes an empty line as the end of a cue.
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
  }
  // The last line has no terminator, so it is added here. Empty text gives one empty line, and
  // text ending in a line break gives a trailing empty one.
  lines.append(current);
  return lines;
}

// Keeps the items overlapping the segment, clips them to it and makes their times relative to its
// start. With a segment of 10 to 20, an item at 8 to 12 becomes 0 to 2 and one at 18 to 25 becomes
// 8 to 10. An item that ends exactly at 10 or starts exactly at 20 is dropped. The text of a
// clipped item is kept whole.
std::vector<SubtitleItem> cut(const std::vector<SubtitleItem>& items, double s, double e) {
  std::vector<SubtitleItem> out;
  for (const SubtitleItem& item : items) {
    if (!(item.end > s && item.start < e)) continue;
    out.emplace_back(item.text, std::max(item.start - s, 0.0), std::min(item.end, e) - s);
  }
  return out;
}

QString joinedTexts(const std::vector<SubtitleItem>& items) {
  QStringList texts;
  for (const SubtitleItem& item : items) texts.append(item.text);
  return texts.join(QLatin1Char('\n'));
}

}  // namespace

QString toString(ReferenceKind kind) {
  switch (kind) {
    case ReferenceKind::docx: return QStringLiteral("docx");
    case ReferenceKind::txt: return QStringLiteral("txt");
    case ReferenceKind::srt: return QStringLiteral("srt");
    case ReferenceKind::vtt: return QStringLiteral("vtt");
  }
  return QStringLiteral("txt");
}

std::optional<ReferenceKind> referenceKindFromString(const QString& raw) {
  // Goes through toString like the lookup for script modes, so names match exactly and a new kind
  // must be listed here too.
  for (ReferenceKind k : {ReferenceKind::docx, ReferenceKind::txt, ReferenceKind::srt, ReferenceKind::vtt}) {
    if (toString(k) == raw) return k;
  }
  return std::nullopt;
}

const QSet<QString>& mediaExtensions() {
  // Entries are lowercase without a dot, because mediaFiles looks up the lowercased extension.
  static const QSet<QString> set = {
      QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("mkv"),
      QStringLiteral("avi"), QStringLiteral("m4a"), QStringLiteral("mp3"), QStringLiteral("wav"),
      QStringLiteral("aac"), QStringLiteral("flac"), QStringLiteral("caf"),
  };
  return set;
}

const QStringList& referenceSuffixes() {
  // The order is a priority: when a sample has several references, the earliest suffix whose file
  // can be read wins. With both "clip.docx" and "clip_result.txt" present, the latter is used.
  static const QStringList list = {
      QStringLiteral(".vtt"),       QStringLiteral("_result.docx"), QStringLiteral("_result.txt"),
      QStringLiteral("_result.srt"), QStringLiteral("_字幕.docx"),  QStringLiteral(".docx"),
      QStringLiteral(".txt"),       QStringLiteral(".srt"),
  };
  return list;
}

QString sampleName(const QString& mediaPath) { return withoutExtension(QFileInfo(mediaPath).fileName()); }

QStringList mediaFiles(const QString& folder) {
  QFileInfoList media;
  for (const QFileInfo& entry : entries(folder)) {
    if (mediaExtensions().contains(extensionOf(entry.fileName()).toLower())) media.append(entry);
  }
  // The folder is listed unsorted, so this sort alone fixes the order. It compares names, not
  // paths.
  std::sort(media.begin(), media.end(),
            [](const QFileInfo& a, const QFileInfo& b) { return scalarLess(a.fileName(), b.fileName()); });
  QStringList paths;
  for (const QFileInfo& entry : media) paths.append(entry.absoluteFilePath());
  return paths;
}

// Builds each candidate as sample name plus suffix in the media file's own folder. A file that
// exists but cannot be read does not end the search; the next suffix is tried. A file that can be
// read is final, even if no cue is found in it: text and items are then empty.
std::optional<Reference> findReference(const QString& mediaPath) {
  const QFileInfo media(mediaPath);
  const QString folder = media.absolutePath();
  const QString name = sampleName(mediaPath);
  for (const QString& suffix : referenceSuffixes()) {
    const QString candidate = QDir(folder).filePath(name + suffix);
    if (!QFileInfo::exists(candidate)) continue;
    const ReferenceKind kind = kindOfSuffix(suffix);
    QString text;
    try {
      text = ScriptReader::readRaw(candidate);
    } catch (const std::exception&) {
      continue;
    }
    if (kind == ReferenceKind::docx || kind == ReferenceKind::txt) return Reference{candidate, kind, text, std::nullopt};
    std::vector<SubtitleItem> items;
    if (kind == ReferenceKind::srt) {
      items = parseSRT(text);  // SRT references are never cut
    } else {
      items = parseVTT(text);
      // The name and folder of the media file select the manifest entry. Without a valid segment,
      // the items keep their original times.
      if (const auto segment = manifestSegment(name, folder)) items = cut(items, segment->first, segment->second);
    }
    // The text must be built first, since the return below moves the items out.
    QString joined = joinedTexts(items);
    return Reference{candidate, kind, std::move(joined), std::move(items)};
  }
  return std::nullopt;
}

std::vector<SubtitleItem> parseSRT(const QString& text) {
  std::vector<SubtitleItem> items;
  for (const SRT::Cue& cue : SRT::parse(text, true)) {
    const std::optional<double> start = parseTimestamp(cue.start);
    const std::optional<double> end = parseTimestamp(cue.end);
    // Both times must parse; a cue with one bad time is dropped and the rest are still read.
    if (start && end) items.emplace_back(cue.zh, *start, *end);
  }
  return items;
}

// Scans for timing lines and collects the text beneath each. The header, cue identifiers and notes
// need no special handling: without an arrow they are passed over.
std::vector<SubtitleItem> parseVTT(const QString& text) {
  static const QString kArrow = QStringLiteral(" --> ");
  const QStringList lines = vttLines(text);
  std::vector<SubtitleItem> items;
  qsizetype i = 0;
  while (i < lines.size()) {
    const QString line = EvalMetrics::trimSpacesAndTabs(lines.at(i));
    // Advances before any check, so each continue below moves on to the next line and the loop
    // cannot stall.
    ++i;
    if (!line.contains(kArrow)) continue;
    const QStringList parts = line.split(kArrow);
    if (parts.size() != 2) continue;
    const std::optional<double> start = parseTimestamp(parts.at(0));
    if (!start) continue;
    // Cue settings may follow the end time, as in "00:00:05.000 align:start", so only the first
    // piece is read as a timestamp.
    const QStringList pieces = parts.at(1).split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) continue;
    const std::optional<double> end = parseTimestamp(pieces.front());
    if (!end) continue;
    QStringList cueLines;
    while (i < lines.size()) {
      const QString cueLine = EvalMetrics::trimSpacesAndTabs(lines.at(i));
      // Stops on the empty line without consuming it; the outer loop then skips it as a line
      // without an arrow. Several text lines become one, joined by spaces.
      if (cueLine.isEmpty()) break;
      cueLines.append(cueLine);
      ++i;
    }
    const QString cueText = cueLines.join(u' ');
    if (!cueText.isEmpty()) items.emplace_back(cueText, *start, *end);
  }
  return items;
}

// Replaces commas with dots, then requires three colon-separated decimal numbers. "00:01:02,500"
// gives 0 * 3600 + 1 * 60 + 2.5 = 62.5, while "01:02.500" has two parts and is refused. Minutes
// and seconds have no upper bound, so "00:90:00" gives 5400.
std::optional<double> parseTimestamp(const QString& text) {
  static const QRegularExpression decimal(QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
  QString s = text;
  s.replace(u',', u'.');
  const QStringList parts = s.split(u':');
  if (parts.size() != 3) return std::nullopt;
  double values[3];
  for (int k = 0; k < 3; ++k) {
    if (!decimal.match(parts.at(k)).hasMatch()) return std::nullopt;
    bool ok = false;
    values[k] = parts.at(k).toDouble(&ok);
    if (!ok || !std::isfinite(values[k])) return std::nullopt;
  }
  return values[0] * 3600 + values[1] * 60 + values[2];
}

std::optional<std::pair<double, double>> manifestSegment(const QString& sample, const QString& datasetFolder) {
  // cleanPath removes a trailing slash. Without it, "/data/set/" would give "/data/set" as the
  // parent instead of "/data".
  const QString parent = QFileInfo(QDir::cleanPath(datasetFolder)).absolutePath();
  QFile file(QDir(parent).filePath(QStringLiteral("manifest.json")));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // The last argument turns parse exceptions off; malformed JSON comes back as a discarded value,
  // tested next.
  const nlohmann::json manifest = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return std::nullopt;
  const auto samples = manifest.find("samples");
  if (samples == manifest.end() || !samples->is_array()) return std::nullopt;
  // One element that is not an object invalidates the whole manifest, even if the wanted sample is
  // listed correctly.
  if (!std::all_of(samples->begin(), samples->end(), [](const nlohmann::json& e) { return e.is_object(); })) {
    return std::nullopt;
  }
  const std::string wanted = sample.toStdString();
  for (const nlohmann::json& entry : *samples) {
    const auto name = entry.find("sample");
    if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>() != wanted) continue;
    const auto start = entry.find("segmentStart");
    const auto end = entry.find("segmentEnd");
    // The first entry with the sample's name decides. If its bounds are missing or not numeric, or
    // if the end is not after the start, there is no segment and later duplicates are not
    // consulted.
    if (start == entry.end() || end == entry.end() || !start->is_number() || !end->is_number()) return std::nullopt;
    const double s = start->get<double>();
    const double e = end->get<double>();
    if (!(e > s)) return std::nullopt;
    return std::make_pair(s, e);
  }
  return std::nullopt;
}

QStringList orphanReferences(const QString& folder) {
  QSet<QString> samples;
  for (const QString& media : mediaFiles(folder)) samples.insert(sampleName(media));
  static const QSet<QString> referenceExtensions = {QStringLiteral("docx"), QStringLiteral("txt"),
                                                    QStringLiteral("srt"), QStringLiteral("vtt")};
  QStringList orphans;
  for (const QFileInfo& entry : entries(folder)) {
    const QString name = entry.fileName();
    if (!referenceExtensions.contains(extensionOf(name).toLower())) continue;
    // Reduces a reference name to its sample name: "clip_result.txt" becomes "clip_result", then
    // "clip". At most one marker is removed, and the chop counts, 7 and 3, are the marker lengths
    // in UTF-16 units.
    QString base = withoutExtension(name);
    if (base.endsWith(QLatin1String("_result"))) {
      base.chop(7);
    } else if (base.endsWith(QStringLiteral("_字幕"))) {
      base.chop(3);
    }
    if (!samples.contains(base)) orphans.append(name);
  }
  std::sort(orphans.begin(), orphans.end(), scalarLess);
  return orphans;
}

}  // namespace vorlane::EvalRunner
