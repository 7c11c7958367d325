#pragma once

// What SRT and WebVTT share: the cue-text cleanup, the assembly of a cue's
// lines from the Chinese text and an optional second-language line, and the
// millisecond timestamp.

#include "core/subtitle_item.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

// The text without C0 control characters other than line ends (CR, LF): a
// NUL ends the text for many readers and the others show as boxes. A tab,
// which separates words, becomes a space.
QString withoutControlCharacters(const QString& text);

// Line ends unified to LF, control characters dropped, then lines that are empty or hold only blanks
// (space, tab, Unicode space separators) dropped; the other lines are kept
// as they are and joined with LF.
QString cleanedCueText(const QString& text);

// The lines of the cue of item i: the cleaned Chinese text and, when
// secondLanguage has an entry i, the cleaned second-language line (above the
// Chinese with secondLanguageFirst), empty texts dropped. Empty: no cue.
QStringList subtitleCueLines(const std::vector<SubtitleItem>& items, std::size_t i,
                             const std::optional<QStringList>& secondLanguage, bool secondLanguageFirst);

// Appends start + " --> " + end, LF, the lines joined with LF, then LF LF.
void appendCue(QString& out, const QString& start, const QString& end, const QStringList& lines);

// "HH:MM:SS" + separator + "mmm", hours growing beyond two digits; a time that
// is negative, not finite or beyond 64-bit milliseconds is written as 0.
QString millisecondTimestamp(double seconds, QChar separator);

}  // namespace vorlane
