#include "platform/language/name_type.h"

namespace vorlane {

QString toString(NameType t) {
  switch (t) {
    case NameType::personalName: return QStringLiteral("PersonalName");
    case NameType::placeName: return QStringLiteral("PlaceName");
    case NameType::organizationName: return QStringLiteral("OrganizationName");
  }
  return QStringLiteral("PersonalName");
}

}  // namespace vorlane
