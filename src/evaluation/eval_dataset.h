#pragma once

// The evaluation dataset: a flat folder of media files, each with a
// reference transcript named after its sample (the media file name without
// its last extension), an optional meta.json beside them and an optional
// manifest.json one folder up. Nothing here throws or reports: a folder or
// file that cannot be read gives an empty or absent result.

#include "core/subtitle_item.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace vorlane::EvalRunner {

enum class ReferenceKind { docx, txt, srt, vtt };

// The case name, also the JSON form.
QString toString(ReferenceKind kind);
std::optional<ReferenceKind> referenceKindFromString(const QString& raw);

struct Reference {
  QString path;  // the file that was read
  ReferenceKind kind = ReferenceKind::txt;
  // docx and txt: the text as read; srt and vtt: the items' texts joined
  // with line feeds.
  QString text;
  std::optional<std::vector<SubtitleItem>> items;  // srt and vtt only
};

// mp4 mov m4v mkv avi m4a mp3 wav aac flac caf.
const QSet<QString>& mediaExtensions();
// In the order they are tried: .vtt, _result.docx, _result.txt, _result.srt,
// _字幕.docx, .docx, .txt, .srt.
const QStringList& referenceSuffixes();

// The sample name of a media file: its name without the last extension.
QString sampleName(const QString& mediaPath);

// The media files directly in the folder (by extension alone, so a folder
// named like one counts too), sorted by name in Unicode scalar order.
QStringList mediaFiles(const QString& folder);

// The first readable reference of the media file's sample; a WebVTT
// reference is cut to the sample's segment when manifest.json gives one.
std::optional<Reference> findReference(const QString& mediaPath);

// SRT cues as timed items, in file order: each cue's first text line only (a
// bilingual file's translation is no part of the reference); cues whose times
// do not read are skipped; no sorting or repair.
std::vector<SubtitleItem> parseSRT(const QString& text);
// WebVTT cues as timed items, in file order; malformed cues are skipped.
std::vector<SubtitleItem> parseVTT(const QString& text);
// "HH:MM:SS.mmm" or "HH:MM:SS,mmm" in seconds; hours are required.
std::optional<double> parseTimestamp(const QString& text);
// The sample's (start, end) in seconds from manifest.json in the parent of
// the dataset folder.
std::optional<std::pair<double, double>> manifestSegment(const QString& sample, const QString& datasetFolder);

// File names of references whose sample has no media file, sorted.
QStringList orphanReferences(const QString& folder);

}  // namespace vorlane::EvalRunner
