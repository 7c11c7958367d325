// A cold start of the program: from launching build/bin/vorlane in a fresh
// home (no settings, no caches, nobody signed in) to the first frame of its
// window, the sign-in screen (aim < 1.5 s). Each iteration is a new process
// on an X server (our own Xvfb when there is no DISPLAY); the program's own
// figure, from the window's creation, is reported as "window_ms".

#include "platform/process/private_temporary_folder.h"
#include "support/private_test_home.h"
#include "support/view/view_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

using vorlane::PrivateTemporaryFolder;

void BM_ColdStartToTheSignInScreen(benchmark::State& state) {
  vorlane::test::ensureViewApplication();
  const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/vorlane"));
  if (!QFileInfo(program).isExecutable()) {
    state.SkipWithError("build/bin/vorlane is not built");
    return;
  }
  double windowMs = 0;
  for (auto _ : state) {
    PrivateTemporaryFolder home = PrivateTemporaryFolder::create(QStringLiteral("vorlane-start-bench"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    vorlane::test::prepareProgramHome(home, environment);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vorlane.app.info=true"));
    // No service: the start must not wait on one.
    environment.insert(QStringLiteral("VORL_API"), QStringLiteral("http://127.0.0.1:9"));
    environment.remove(QStringLiteral("VORL_E2E"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home.path());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray errors;
    const QRegularExpression shown(QStringLiteral("first frame after (\\d+) ms"));
    QRegularExpressionMatch match;
    while (clock.elapsed() < 30'000 && process.state() != QProcess::NotRunning) {
      process.waitForReadyRead(5);
      errors += process.readAllStandardError();
      match = shown.match(QString::fromUtf8(errors));
      if (match.hasMatch()) break;
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    process.kill();
    process.waitForFinished(10'000);
    if (!match.hasMatch()) {
      state.SkipWithError(("no first frame: " + errors.left(2000).toStdString()).c_str());
      return;
    }
    windowMs += match.captured(1).toDouble();
    state.SetIterationTime(elapsed);
  }
  state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColdStartToTheSignInScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
