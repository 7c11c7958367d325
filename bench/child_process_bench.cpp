// Standard-error lines of a child process: one long line without a line feed until its
// end (a tool printing a progress bar with carriage returns), in sizes of 8 to 64 MB.
// The reader (a thread of its own, hence real time) should take time in proportion to
// the bytes, whatever the line length.

#include "platform/process/child_process.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

using namespace vorlane;

void BM_OneLongStandardErrorLine(benchmark::State& state) {
  const qint64 bytes = state.range(0) << 20;
  for (auto _ : state) {
    ChildProcess::Options options;
    options.program = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"),
                         QStringLiteral("head -c %1 /dev/zero | tr '\\000' x >&2; printf '\\n' >&2").arg(bytes)};
    std::size_t delivered = 0;
    options.onStderrLine = [&](const QString& line) { delivered += std::size_t(line.size()); };
    ChildProcess child(std::move(options));
    child.start();
    child.waitForExit(-1);
    if (delivered != std::size_t(bytes)) state.SkipWithError("the line did not arrive whole");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OneLongStandardErrorLine)->RangeMultiplier(2)->Range(8, 64)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();

}  // namespace

BENCHMARK_MAIN();
