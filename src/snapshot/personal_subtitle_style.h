#pragma once

#include "snapshot/project_style_snapshot.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace vorlane {

class UserDefaults;

// A named copy of a task's style that the user saved for any task; kept in
// the user defaults, shared by every task and account.
struct PersonalSubtitleStyle {
  QUuid id;
  QString name;
  QDateTime savedAt;
  ProjectStyleSnapshot snapshot;

  bool operator==(const PersonalSubtitleStyle&) const = default;

  // The stored list: bytes of a JSON array, oldest first.
  static constexpr const char* storageKey = "vorl.personalSubtitleStyles.v2";
  // The earlier one-style form, read to carry it over, never written.
  static constexpr const char* singleStyleKey = "vorl.personalSubtitleStyle";
  // Where an unreadable list is kept before it is replaced.
  static constexpr const char* unreadableKey = "vorl.personalSubtitleStyles.v2.unreadable";
};

// JSON: the four field names as keys; `id` as UUID text and `savedAt` as
// seconds since 2001-01-01 00:00:00 UTC (a number, fraction allowed).
void to_json(nlohmann::json& j, const PersonalSubtitleStyle& style);
void from_json(const nlohmann::json& j, PersonalSubtitleStyle& style);

// The stored list. Without a readable one, a style stored in the earlier
// form becomes the list's only entry, "我的样式 1", and is stored as the list.
std::vector<PersonalSubtitleStyle> loadPersonalSubtitleStyles(UserDefaults& defaults,
                                                              const QDateTime& now = QDateTime::currentDateTimeUtc());

// Stores the whole list; false, with nothing stored, when it cannot be
// encoded. Bytes under the key that do not decode as a list are copied to
// the unreadable key (and logged) first, so a list written by a newer build
// or damaged on disk is not lost by one save.
bool storePersonalSubtitleStyles(UserDefaults& defaults, const std::vector<PersonalSubtitleStyle>& styles);

}  // namespace vorlane
