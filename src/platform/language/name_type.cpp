/*
 * Gives name types their log text and hands the text of a named token to a callback, without
 * keeping any state.
 */
#include "platform/language/name_type.h"

namespace vorlane {

QString toString(NameType t) {
  switch (t) {
    case NameType::personalName: return QStringLiteral("PersonalName");
    case NameType::placeName: return QStringLiteral("PlaceName");
    case NameType::organizationName: return QStringLiteral("OrganizationName");
  }
  // Reached only by a value outside the enumerators, as each of those returns above.
  return QStringLiteral("PersonalName");
}

bool forwardNamedEntityTag(const std::optional<NameType>& tag, QStringView range,
                           const std::function<void(const QString&)>& handler) {
  if (tag) {
    switch (*tag) {
      case NameType::personalName:
      case NameType::placeName:
      case NameType::organizationName: handler(range.toString()); break;
    }
  }
  return true;
}

}  // namespace vorlane
