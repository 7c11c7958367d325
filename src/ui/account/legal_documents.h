#pragma once

// The user agreement and the privacy policy, built into the program so they
// can be read before signing in and without a network. Their version lines
// are the versions a registration reports as accepted.

#include "ui/account/support_sheet.h"

#include <QString>

namespace vorlane {

// The operator named in the documents (a build setting).
QString legalOperatorName();
// The whole document: the privacy policy for `privacy`, else the agreement.
QString legalDocumentText(SupportSheet sheet);
// The document's public page, or none without a configured web host.
std::optional<QUrl> legalDocumentPageURL(SupportSheet sheet);

}  // namespace vorlane
