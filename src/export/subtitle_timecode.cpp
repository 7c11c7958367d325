#include "export/subtitle_timecode.h"

#include <QStringList>

#include <cmath>

namespace vorlane {
namespace {

// The whole field as a floating-point number; a field with spaces inside or
// around it does not read.
std::optional<double> number(const QString& field) {
  if (field.isEmpty()) return std::nullopt;
  for (const QChar c : field)
    if (c.isSpace()) return std::nullopt;
  bool ok = false;
  const double value = field.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> SubtitleTimecode::parse(const QString& text, double frameRate) {
  QString normalized = text.trimmed();
  normalized.replace(u',', u'.');
  const QStringList fields = normalized.split(u':', Qt::KeepEmptyParts);
  if (fields.size() != 3 && fields.size() != 4) return std::nullopt;
  const auto hours = number(fields[0]);
  const auto minutes = number(fields[1]);
  const auto seconds = number(fields[2]);
  if (!hours || !minutes || !seconds) return std::nullopt;
  if (!(*hours >= 0) || !(*minutes >= 0 && *minutes < 60) || !(*seconds >= 0 && *seconds < 60)) return std::nullopt;
  double t = *minutes * 60 + *hours * 3600 + *seconds;
  if (fields.size() == 4) {
    const auto frames = number(fields[3]);
    if (!frames || !(*frames >= 0)) return std::nullopt;
    if (frameRate <= 1) {
      if (!(*frames < 1)) return std::nullopt;
      t += *frames;
    } else {
      if (!(*frames < frameRate)) return std::nullopt;
      t += *frames / frameRate;
    }
  }
  if (!std::isfinite(t)) return std::nullopt;
  return t;
}

}  // namespace vorlane
