#pragma once

#include <QString>

namespace vorlane {

// The name classes of the name-type tagger.
enum class NameType {
  personalName,
  placeName,
  organizationName,
};

// "PersonalName", "PlaceName", "OrganizationName", for logs and test output.
QString toString(NameType t);

}  // namespace vorlane
