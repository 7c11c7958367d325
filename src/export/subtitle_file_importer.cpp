/*
 * Parses subtitle text in stages: characters are normalised, the text is cut into trimmed lines,
 * the lines are grouped into blocks, and each block becomes one item or stops the import with an
 * error. Lines and blocks are views into the normalised text, and cue texts are copied out as
 * strings near the end. Nothing partial is returned: a single bad cue discards the items read
 * before it.
 */
#include "export/subtitle_file_importer.h"

#include "export/subtitle_timecode.h"
#include "platform/transform/characters.h"

#include <unicode/uchar.h>

namespace vorlane {
namespace {

using Language = SubtitleFileImporter::Language;

// Besides CR and LF this takes vertical tab, form feed, next line and the Unicode line and
// paragraph separators. Parsing uses it both to spare these from the control-character removal and
// to cut lines, so the two steps agree on what ends a line.
bool isNewline(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\n' || u == 0x0B || u == 0x0C || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Tab and the space separators.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Returns a view into the same text, without a copy. A line of blanks alone comes back empty,
// which makes it a block separator in parse.
QStringView trimmedBlanks(QStringView line) {
  qsizetype begin = 0;
  qsizetype end = line.size();
  while (begin < end && isBlank(line[begin])) ++begin;
  while (end > begin && isBlank(line[end - 1])) --end;
  return line.mid(begin, end - begin);
}

// "WORD", "WORD " + anything, or "WORD\t" + anything.
bool isKeywordLine(QStringView line, QStringView word) {
  if (!line.startsWith(word)) return false;
  if (line.size() == word.size()) return true;
  const QChar next = line[word.size()];
  return next == u' ' || next == u'\t';
}

// Decodes in a single pass, so produced characters are not read again: "&amp;lt;" becomes "&lt;"
// and not "<". Other entities stay as written.
QString decodedEntities(const QString& line) {
  if (!line.contains(u'&')) return line;
  QString out;
  out.reserve(line.size());
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == u'&') {
      const QStringView rest = QStringView(line).mid(i);
      if (rest.startsWith(u"&amp;")) {
        out += u'&';
        // One less than the entity's five characters, as the loop's own increment skips the last
        // one.
        i += 4;
        continue;
      }
      if (rest.startsWith(u"&lt;")) {
        out += u'<';
        i += 3;
        continue;
      }
      if (rest.startsWith(u"&gt;")) {
        out += u'>';
        i += 3;
        continue;
      }
    }
    out += line[i];
  }
  return out;
}

// An SRT cue number: decimal digits alone.
bool isCueNumber(QStringView line) {
  if (line.isEmpty()) return false;
  for (const QChar c : line)
    if (c < u'0' || c > u'9') return false;
  return true;
}

struct Split {
  QString chinese;
  QString other;
};

// Splits where the language changes, provided it changes exactly once. Two Chinese lines and then
// an English one give k = 2, so the first two are the head and the last is the tail. Chinese,
// English, Chinese stays whole, as does a cue with one ambiguous line, such as a line of digits.
// Whole text goes in the chinese field whatever its language.
Split splitLanguages(const QStringList& lines) {
  const Split whole{lines.join(u'\n'), QString()};
  if (lines.isEmpty()) return whole;
  std::vector<Language> classes;
  classes.reserve(lines.size());
  for (const QString& line : lines) {
    classes.push_back(SubtitleFileImporter::language(line));
    if (classes.back() == Language::ambiguous) return whole;
  }
  const Language first = classes.front();
  std::size_t k = 0;
  while (k < classes.size() && classes[k] == first) ++k;
  if (k == classes.size()) return whole;
  // Line k is already known to differ, so the search for a return to the first language begins
  // after it.
  for (std::size_t j = k + 1; j < classes.size(); ++j)
    if (classes[j] == first) return whole;
  const QString head = lines.mid(0, static_cast<qsizetype>(k)).join(u'\n');
  const QString tail = lines.mid(static_cast<qsizetype>(k)).join(u'\n');
  if (first == Language::chinese) return Split{head, tail};
  return Split{tail, head};
}

}  // namespace

SubtitleFileImporter::ImportError::ImportError(Case c, int number, std::string name, QString message)
    : Error("SubtitleFileImporter.ImportError", std::move(name), std::move(message)), case_(c), number_(number) {}

SubtitleFileImporter::ImportError SubtitleFileImporter::ImportError::invalidCue(int block) {
  return ImportError(Case::invalidCue, block, "invalidCue",
                     QStringLiteral("第 ") + QString::number(block) + QStringLiteral(" 个字幕块的时间或正文无效，未导入文件"));
}

SubtitleFileImporter::ImportError SubtitleFileImporter::ImportError::nonIncreasingStart(int cue) {
  return ImportError(Case::nonIncreasingStart, cue, "nonIncreasingStart",
                     QStringLiteral("第 ") + QString::number(cue) +
                         QStringLiteral(" 条字幕的入点与上一条相同或倒序，请先合并同入点字幕或按入点排序后再导入"));
}

SubtitleFileImporter::ImportError SubtitleFileImporter::ImportError::empty() {
  return ImportError(Case::empty, 0, "empty", QStringLiteral("没有读取到有效字幕，请确认文件是 SRT 或 WebVTT 格式"));
}

std::optional<double> SubtitleFileImporter::cueTime(const QString& side) { return cueTimeOf(side); }

// Stopping at the first white space drops what follows the time, such as WebVTT cue settings: "
// 00:05.000 align:start" leaves "00:05.000", which is parsed as "00:00:05.000". A side with no
// word gives no value.
std::optional<double> SubtitleFileImporter::cueTimeOf(QStringView side) {
  qsizetype begin = 0;
  while (begin < side.size() && side[begin].isSpace()) ++begin;
  qsizetype end = begin;
  while (end < side.size() && !side[end].isSpace()) ++end;
  if (end == begin) return std::nullopt;
  const QStringView piece = side.mid(begin, end - begin);
  // Two non-empty fields: one colon, neither first nor last.
  const qsizetype colon = piece.indexOf(u':');
  if (colon > 0 && colon < piece.size() - 1 && piece.indexOf(u':', colon + 1) < 0)
    return SubtitleTimecode::parse(QStringLiteral("00:").append(piece), 25);
  return SubtitleTimecode::parse(piece, 25);
}

SubtitleFileImporter::Language SubtitleFileImporter::language(const QString& line) {
  bool han = false;
  bool letter = false;
  // Works on whole code points, since the Han range from 0x20000 up takes two UTF-16 units. Marks
  // count as letters, while digits and punctuation set neither flag. Kana are letters outside the
  // Han ranges, so a line mixing them with Han is ambiguous.
  forEachScalar(line, [&](char32_t s) {
    if ((s >= 0x3400 && s <= 0x9FFF) || (s >= 0x20000 && s <= 0x323AF))
      han = true;
    else if (U_GET_GC_MASK(static_cast<UChar32>(s)) & (U_GC_L_MASK | U_GC_M_MASK))
      letter = true;
  });
  if (han && !letter) return Language::chinese;
  if (letter && !han) return Language::other;
  return Language::ambiguous;
}

SubtitleFileImporter::Result SubtitleFileImporter::parse(const QString& input) {
  QString text = input;
  // Removes the byte order mark wherever it occurs; left at the front, it would keep the header
  // from matching "WEBVTT".
  text.remove(QChar(0xFEFF));
  // CRLF must be replaced before a lone CR, or each line end would turn into two and the empty
  // line between them would split every cue apart.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  // A stray NUL or other control would cut the text short in every file
  // written from it; the line breaks and the tab stay.
  text.removeIf([](QChar c) { return c.unicode() < 0x20 && !isNewline(c) && c != u'\t'; });

  // Without any LF, indexOf gives -1 and left then returns the whole text.
  const QString header = text.left(text.indexOf(u'\n'));
  const bool webVTT = header == u"WEBVTT" || header.startsWith(u"WEBVTT ") || header.startsWith(u"WEBVTT\t");

  // Trimmed lines, read in place: only the cue texts become strings of their own.
  std::vector<QStringView> fileLines;
  // The views collected from here on point into text, so it must not be changed or destroyed until
  // the blocks have been read.
  qsizetype lineStart = 0;
  // Runs one step past the last character so that a final line without a line end is also stored.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isNewline(text[i])) continue;
    fileLines.push_back(trimmedBlanks(QStringView(text).mid(lineStart, i - lineStart)));
    lineStart = i + 1;
  }

  // Blocks of non-empty lines, separated by empty lines. A cue number
  // followed by a timing line also begins a block once the current one has
  // its timing line: files often leave out the blank line between cues, and
  // the next cue's number and times would otherwise become this one's text.
  constexpr QStringView arrow = u"-->";
  std::vector<std::vector<QStringView>> blocks;
  std::vector<QStringView> current;
  bool currentTimed = false;
  for (std::size_t i = 0; i < fileLines.size(); ++i) {
    const QStringView line = fileLines[i];
    // Before the timing line a number is the current cue's own, hence the currentTimed condition.
    // In the lines "1", times, "Hi", "2", times, "Bye", the "2" closes the first block. A number
    // within the text stays text unless an arrow line comes directly after it.
    const bool startsCue = currentTimed && i + 1 < fileLines.size() && isCueNumber(line) &&
                           fileLines[i + 1].contains(arrow);
    if (line.isEmpty() || startsCue) {
      if (!current.empty()) blocks.push_back(std::move(current));
      current = {};
      currentTimed = false;
    }
    if (line.isEmpty()) continue;
    current.push_back(line);
    currentTimed = currentTimed || line.contains(arrow);
  }
  if (!current.empty()) blocks.push_back(std::move(current));

  Result result;
  QStringList translations;
  bool anyTranslation = false;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::vector<QStringView>& block = blocks[b];
    // Counts every block, including the header and notes skipped below, so a bad cue right after a
    // WEBVTT header block is reported as block 2.
    const int number = static_cast<int>(b) + 1;
    const QStringView first = block.front();
    if (isKeywordLine(first, u"NOTE") || first == u"STYLE" || first == u"REGION") continue;
    qsizetype timing = -1;
    // The first line with an arrow holds the times. Lines above it, such as a cue number or
    // identifier, are ignored.
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (block[i].contains(arrow)) {
        timing = static_cast<qsizetype>(i);
        break;
      }
    }
    if (timing < 0) {
      // Reached when the header block has no arrow. A header with a timing line directly beneath
      // it is read as a cue instead.
      if (first.startsWith(u"WEBVTT")) continue;
      throw ImportError::invalidCue(number);
    }
    // Exactly two sides: one arrow.
    const QStringView timingLine = block[static_cast<std::size_t>(timing)];
    const qsizetype at = timingLine.indexOf(arrow);
    if (timingLine.indexOf(arrow, at + arrow.size()) >= 0) throw ImportError::invalidCue(number);
    const auto start = cueTimeOf(timingLine.left(at));
    const auto end = cueTimeOf(timingLine.mid(at + arrow.size()));
    // Written as a negated comparison so that an end equal to the start fails too.
    if (!start || !end || !(*end > *start)) throw ImportError::invalidCue(number);
    if (timing + 1 >= static_cast<qsizetype>(block.size())) throw ImportError::invalidCue(number);
    // Starts must strictly increase, but overlaps pass because the previous end is not compared.
    // The number reported counts cues, not blocks.
    if (!result.items.empty() && result.items.back().start >= *start)
      throw ImportError::nonIncreasingStart(static_cast<int>(result.items.size()) + 1);

    QStringList lines;
    for (std::size_t i = static_cast<std::size_t>(timing) + 1; i < block.size(); ++i) lines.append(block[i].toString());
    // Entities are decoded after the arrow search, so "--&gt;" in a cue's text cannot be mistaken
    // for a timing line, and before the language split, so that the split sees the real
    // characters.
    if (webVTT)
      for (QString& line : lines) line = decodedEntities(line);
    const Split split = splitLanguages(lines);
    SubtitleItem item;
    item.text = split.chinese;
    item.start = *start;
    item.end = *end;
    item.track = 2;
    result.items.push_back(std::move(item));
    if (!split.other.isEmpty()) anyTranslation = true;
    // Added even when empty, to keep entry i of translations matched with item i.
    translations.push_back(split.other);
  }
  if (result.items.empty()) throw ImportError::empty();
  if (anyTranslation) result.translations = std::move(translations);
  return result;
}

}  // namespace vorlane
