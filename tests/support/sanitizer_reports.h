#pragma once

namespace vorlane::test {

// How many reports ThreadSanitizer has printed in this process so far; 0 in
// a build without it. A test compares the count before and after its work.
int threadSanitizerReports();

}  // namespace vorlane::test
