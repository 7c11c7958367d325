#include "support/sanitizer_reports.h"

#include <atomic>

namespace {

std::atomic<int> reports{0};

}  // namespace

#if defined(__SANITIZE_THREAD__)
// Called by the sanitizer for every report it prints.
extern "C" void __tsan_on_report(const void*) { reports.fetch_add(1); }
#endif

int vorlane::test::threadSanitizerReports() { return reports.load(); }
