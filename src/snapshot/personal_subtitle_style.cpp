/*
 * Reads and writes the user's saved styles as one JSON array in the user defaults. Loading tries
 * the list first, then the earlier single style, which it turns into a list and stores at once.
 * Storing encodes everything before it touches the defaults, and sets an undecodable old value
 * aside before replacing it.
 */
#include "snapshot/personal_subtitle_style.h"

#include "core/user_defaults.h"
#include "snapshot/snapshot_coding.h"

#include <QLoggingCategory>

#include <cmath>

namespace vorlane {

Q_LOGGING_CATEGORY(lcPersonalStyles, "vorlane.workspace.styles")

namespace jc = json_coding;
namespace sc = snapshot_coding;
using nlohmann::json;

namespace {

// The reference date of the stored number.
const QDateTime& referenceDate() {
  static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
  return date;
}

// An exception while parsing or decoding gives none, the same as valid JSON that is not an array.
std::optional<std::vector<PersonalSubtitleStyle>> decodeList(const QByteArray& bytes) {
  try {
    const json j = json::parse(bytes.constData(), bytes.constData() + bytes.size());
    if (!j.is_array()) return std::nullopt;
    return sc::recordArray<PersonalSubtitleStyle>(j, "styles");
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<QByteArray> encodeList(const std::vector<PersonalSubtitleStyle>& styles) {
  try {
    json list = json::array();
    for (const PersonalSubtitleStyle& style : styles) list.push_back(jc::tree(style));
    const std::string text = list.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
  } catch (const std::exception& e) {
    qCWarning(lcPersonalStyles, "Vorlane 个人样式无法编码: %s", e.what());
    return std::nullopt;
  }
}

}  // namespace

void to_json(json& j, const PersonalSubtitleStyle& style) {
  // Counted in milliseconds and divided, so 1500 ms after the reference date is written as 1.5.
  const double savedAt = static_cast<double>(referenceDate().msecsTo(style.savedAt)) / 1000.0;
  j = json{{"id", jc::toJSON(sc::uuidText(style.id))},
           {"name", jc::toJSON(style.name)},
           {"savedAt", jc::finite(savedAt, "savedAt")},
           {"snapshot", jc::recordJSON(style.snapshot, "snapshot")}};
}

void from_json(const json& j, PersonalSubtitleStyle& style) {
  jc::requireObject(j);
  style.id = sc::requireUUID(j, "id");
  style.name = jc::requireString(j, "name");
  const double seconds = jc::requireNumber(j, "savedAt");
  // Rounds rather than truncates, because a decimal fraction is seldom exact in a double and
  // cutting it off could lose a millisecond.
  style.savedAt = referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
  style.snapshot = jc::requireRecord<ProjectStyleSnapshot>(j, "snapshot");
}

std::vector<PersonalSubtitleStyle> loadPersonalSubtitleStyles(UserDefaults& defaults, const QDateTime& now) {
  // Tests whether the list was readable, not whether it has entries: a list that decodes as empty
  // is returned, and the earlier form is not brought back.
  if (const auto bytes = defaults.data(QString::fromLatin1(PersonalSubtitleStyle::storageKey)))
    if (auto list = decodeList(*bytes)) return *list;

  const auto single = defaults.data(QString::fromLatin1(PersonalSubtitleStyle::singleStyleKey));
  if (!single) return {};
  ProjectStyleSnapshot snapshot;
  try {
    snapshot = json::parse(single->constData(), single->constData() + single->size()).get<ProjectStyleSnapshot>();
  } catch (const std::exception&) {
    return {};
  }
  std::vector<PersonalSubtitleStyle> list{
      PersonalSubtitleStyle{QUuid::createUuid(), QStringLiteral("我的样式 1"), now, std::move(snapshot)}};
  // Stored right away so that the new id and time stay the same at the next load instead of being
  // made afresh.
  storePersonalSubtitleStyles(defaults, list);
  return list;
}

bool storePersonalSubtitleStyles(UserDefaults& defaults, const std::vector<PersonalSubtitleStyle>& styles) {
  const std::optional<QByteArray> encoded = encodeList(styles);
  if (!encoded) return false;
  const QString key = QString::fromLatin1(PersonalSubtitleStyle::storageKey);
  // Taken as the raw value, so a value of another type than bytes can be set aside as well.
  const QVariant stored = defaults.object(key);
  if (stored.isValid()) {
    const auto bytes = defaults.data(key);
    if (!bytes || !decodeList(*bytes)) {
      qCWarning(lcPersonalStyles, "Vorlane 个人样式列表无法读取，已另存到 %s", PersonalSubtitleStyle::unreadableKey);
      defaults.set(QString::fromLatin1(PersonalSubtitleStyle::unreadableKey), stored);
    }
  }
  defaults.set(key, *encoded);
  return true;
}

}  // namespace vorlane
