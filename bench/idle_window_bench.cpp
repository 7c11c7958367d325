// What a resting window costs: the program (build/bin/vorlane) left alone
// for 5 s on each of its three resting screens, the sign-in screen, the
// empty workspace and a finished task on the workbench. It is driven there as
// a user would (support/program: our own X server when there is no DISPLAY,
// a window manager, the stand-in service, the fixture recognisers), then left
// to settle (reported as settle_s); the figures are the frames its window rendered over those 5 s
// (aim 0, counted from Qt's own render-loop timing log) and the processor
// time it used, as a share of one core (aim < 1 %).
// The three cases share one program, which moves on from screen to screen;
// a filtered run takes it through the earlier screens unmeasured.

#include "support/program/program_under_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using vorlane::test::ProgramUnderTest;

constexpr auto kIdle = 5s;

enum class Screen { none, signIn, emptyWorkspace, finishedTask };

// Processor time (user and system, every thread) of a process so far.
double cpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // Fields after the command name, which may hold spaces: state is the 3rd,
  // utime the 14th and stime the 15th.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

void pause(std::chrono::milliseconds span) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < span.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
}

class RestingProgram {
 public:
  static RestingProgram& shared() {
    static RestingProgram program;
    return program;
  }

  // Drives the program on to the screen; false (with the reason) when it
  // cannot get there, or has already gone past it.
  bool reach(Screen target, std::string& why) {
    if (!program_) {
      ProgramUnderTest::Options options;
      options.environment = {{QStringLiteral("QT_LOGGING_RULES"),
                              QStringLiteral("vorlane.app.info=true;qt.scenegraph.time.renderloop=true")}};
      program_ = std::make_unique<ProgramUnderTest>(options);
    }
    if (target < screen_) {
      why = "the program has moved past that screen";
      return false;
    }
    while (screen_ < target) {
      ::testing::AssertionResult step = ::testing::AssertionSuccess();
      switch (screen_) {
        case Screen::none: step = program_->start(); break;
        case Screen::signIn: step = program_->signIn(); break;
        case Screen::emptyWorkspace: {
          const QString media = program_->makeCodedMedia(QStringLiteral("talk"), 8, true);
          step = media.isEmpty() ? ::testing::AssertionFailure() << "no test video" : program_->recognise(media);
          break;
        }
        case Screen::finishedTask: break;
      }
      if (!step) {
        why = step.message();
        return false;
      }
      screen_ = Screen(int(screen_) + 1);
    }
    if (!program_->running()) {
      why = "the program ended";
      return false;
    }
    return true;
  }

  // Waits (at most 20 s) for a second without a frame: what the screen does
  // as it comes up (fades, hover, the first service replies, a text cursor
  // blinking until its rest) is not idleness. Returns the seconds it took.
  double settle() {
    QElapsedTimer clock;
    clock.start();
    int frames = renderedFrames();
    while (clock.elapsed() < 20'000) {
      pause(1s);
      const int now = renderedFrames();
      if (now == frames) break;
      frames = now;
    }
    return double(clock.elapsed()) / 1000;
  }

  int renderedFrames() { return int(program_->errors().toLower().count("frame rendered")); }
  double cpuSeconds() const { return ::cpuSeconds(program_->processId()); }

 private:
  std::unique_ptr<ProgramUnderTest> program_;
  Screen screen_ = Screen::none;
};

void idleOn(benchmark::State& state, Screen screen) {
  RestingProgram& program = RestingProgram::shared();
  std::string why;
  if (!program.reach(screen, why)) {
    state.SkipWithError(why.substr(0, 3000).c_str());
    return;
  }
  const double settled = program.settle();
  int frames = 0;
  double cpu = 0;
  for (auto _ : state) {
    const int framesBefore = program.renderedFrames();
    const double cpuBefore = program.cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    pause(kIdle);
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    frames = program.renderedFrames() - framesBefore;
    cpu = (program.cpuSeconds() - cpuBefore) / elapsed * 100;
    state.SetIterationTime(elapsed);
  }
  state.counters["frames"] = frames;
  state.counters["cpu_percent"] = cpu;
  state.counters["settle_s"] = settled;
}

void BM_IdleSignInScreen(benchmark::State& state) { idleOn(state, Screen::signIn); }
void BM_IdleEmptyWorkspace(benchmark::State& state) { idleOn(state, Screen::emptyWorkspace); }
void BM_IdleFinishedTask(benchmark::State& state) { idleOn(state, Screen::finishedTask); }

BENCHMARK(BM_IdleSignInScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleEmptyWorkspace)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleFinishedTask)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
