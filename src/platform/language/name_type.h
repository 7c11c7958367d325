#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vorlane {

// The name classes of the name-type tagger.
enum class NameType {
  personalName,
  placeName,
  organizationName,
};

// "PersonalName", "PlaceName", "OrganizationName", for logs and test output.
QString toString(NameType t);

// The one name filter of a name-type tagging, called for every token: when
// the token is a personal, place or organisation name, its text (the range
// of the tagged text it covers) goes to handler. Always returns true, asking
// the caller to go on with the next token.
bool forwardNamedEntityTag(const std::optional<NameType>& tag, QStringView range,
                           const std::function<void(const QString&)>& handler);

}  // namespace vorlane
