#pragma once

#include "core/fcpxml_style.h"

#include <QString>

namespace vorlane::test {

// What is wrong with an FCPXML document, read back with QXmlStreamReader, or
// an empty text: well-formed XML; each element under a parent it may have;
// unique text-style-def ids; every ref, format and text-style reference
// resolving; lanes of at least 1; every time "0s" or a whole number of
// frames of the rate ("N/{denominator}s", N a multiple of the numerator).
QString fcpxmlProblems(const QString& xml, const FCPXMLGenerator::FrameRate& rate);

// xmllint --noout over the document; empty when it accepts it, else its message.
QString xmllintProblems(const QString& xml);

}  // namespace vorlane::test
