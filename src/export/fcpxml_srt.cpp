// FCPXML straight from SRT text, without subtitle items.

#include "core/fcpxml_style.h"
#include "export/rounded_time_units.h"
#include "export/srt.h"

#include <QStringList>

#include <limits>

namespace vorlane {
namespace {

enum class Read { ok, notInteger, overflow };

// An optional sign and ASCII digits, nothing else.
Read readInteger(QStringView text, std::int64_t& value) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) return Read::notInteger;
  std::int64_t v = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return Read::notInteger;
    const int digit = c - u'0';
    // Scanning goes on after an overflow, so a stray character later in the text still reports
    // notInteger; srtTimestampFrame skips such a field but gives up on an overflow.
    if (!overflow && (__builtin_mul_overflow(v, 10, &v) || __builtin_sub_overflow(v, digit, &v))) overflow = true;
  }
  // Accumulated negatively so that the minimum value reads too.
  if (overflow || (!negative && v == std::numeric_limits<std::int64_t>::min())) return Read::overflow;
  value = negative ? v : -v;
  return Read::ok;
}

}  // namespace

// Turns "00:01:02,5" at 24 fps into 62.5 s and frame 1500. Input that cannot be read gives 0,
// which callers cannot tell from a real zero.
std::int64_t FCPXMLGenerator::srtTimestampFrame(const QString& input, double fps) {
  const QString text = input.trimmed();
  qsizetype cut = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u',' || text[i] == u'.') {
      cut = i;
      break;
    }
  }
  const QStringView clock = cut < 0 ? QStringView(text) : QStringView(text).left(cut);
  const QString fraction = cut < 0 ? QStringLiteral("0") : text.mid(cut + 1);

  std::int64_t fields[3] = {0, 0, 0};
  int count = 0;
  for (const QStringView piece : clock.split(u':', Qt::SkipEmptyParts)) {
    std::int64_t value = 0;
    const Read read = readInteger(piece, value);
    if (read == Read::overflow) return 0;
    // Pieces that are not integers are skipped rather than refused; what counts is that exactly
    // three integers remain.
    if (read == Read::notInteger) continue;
    if (count == 3) return 0;
    fields[count++] = value;
  }
  if (count != 3) return 0;

  std::int64_t milliseconds = 0;
  // Padding and cutting to three digits reads the fraction as milliseconds: "5" becomes 500 and
  // "1234" becomes 123. An unreadable fraction costs the milliseconds, not the whole time.
  if (readInteger(QStringView(fraction + QStringLiteral("000")).left(3), milliseconds) != Read::ok) milliseconds = 0;

  std::int64_t h = 0;
  std::int64_t m = 0;
  std::int64_t whole = 0;
  // The fields have no upper limit, so the sum in seconds is checked at each step.
  if (__builtin_mul_overflow(fields[0], std::int64_t{3600}, &h) ||
      __builtin_mul_overflow(fields[1], std::int64_t{60}, &m) || __builtin_add_overflow(h, m, &whole) ||
      __builtin_add_overflow(whole, fields[2], &whole))
    return 0;
  const double seconds = static_cast<double>(whole) + static_cast<double>(milliseconds) / 1000.0;
  return roundedToInt64(seconds * fps, TimeRoundingRule::toNearestOrEven).value_or(0);
}

FCPXMLGenerator::Result FCPXMLGenerator::generate(const QString& srt, const QString& effectUID) const {
  const double fps = frameRate.fps;
  std::vector<Cue> cues;
  // The entry is a mutable reference so that its texts can be moved out. The cues carry no style
  // and no character spans, which makes renderFCPXMLTitle use the generator's own style.
  for (SRT::Cue& entry : SRT::parse(srt, mode == Mode::bilingual))
    cues.push_back(Cue{srtTimestampFrame(entry.start, fps), srtTimestampFrame(entry.end, fps), std::move(entry.zh),
                       std::move(entry.en), std::nullopt, {}});
  return render(cues, effectUID);
}

}  // namespace vorlane
