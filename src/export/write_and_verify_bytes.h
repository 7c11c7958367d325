#pragma once

#include "core/replace_file_atomically.h"

#include <QByteArray>

#include <functional>

namespace vorlane {

// A write step for replaceFileAtomically: writes the bytes to the (empty)
// temporary, reads the whole file back through the same descriptor and
// compares. A difference throws OutputVerificationError::readBackFailed().
void writeAndVerifyBytes(TemporaryFile& file, const QByteArray& bytes);

// Test seam: when set, it is applied to the bytes read back before they are
// compared, so a test can make a verification fail on a real file.
void setReadBackAlterationForTesting(std::function<void(QByteArray&)> alteration);

}  // namespace vorlane
