#include "support/program/program_under_test.h"

#include "support/account_stand_in.h"
#include "support/echo_service.h"
#include "support/media_fixtures.h"
#include "support/ordinary_user.h"
#include "support/private_session_bus.h"
#include "support/private_test_home.h"
#include "support/recognition_resources.h"
#include "support/test_paths.h"
#include "support/view/view_test.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace vorlane::test {
namespace {

using namespace std::chrono_literals;

// One budget for both the window and the accessibility bus: start() measures the two waits, and
// the settling of the window, on the same clock.
constexpr int kStartTimeoutMs = 60'000;

QString programPath() { return QDir::cleanPath(binaryDir() + QStringLiteral("/../bin/vorlane")); }

QString sha256Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return QString::fromLatin1(hash.result().toHex());
}

// One round of a waiting loop: this process's own events are handled, then it sleeps so that the
// program is not polled without pause.
void turn() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QThread::msleep(40);
}

}  // namespace

ProgramUnderTest::ProgramUnderTest() : ProgramUnderTest(Options{}) {}

// Prepares the surroundings but does not start the program, so a test can still change files in
// the home before it calls start().
ProgramUnderTest::ProgramUnderTest(Options options) : options_(std::move(options)) {
  // Our own X server, large enough for the window's largest sizes, and a
  // connection to it for pictures.
  ensureViewApplication(QSize(2560, 1600));
  // Called for its effect: the bus is running and exported before anything later in this process
  // opens a session bus.
  PrivateSessionBus::address();
  home_ = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(uniqueName("program-home")));
  files_ = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(uniqueName("program-files")));
  service_ = std::make_unique<FakeService>();
  answerAccountCalls(*service_);
  answerByEcho(*service_);
  input_ = std::make_unique<XInput>();

  // The fixture recognisers where the real tools go, and the models in the
  // user's model store as a download would leave them.
  RecognitionResources resources;
  const QString runtime = home(QStringLiteral("recognisers"));
  if (options_.speech.isEmpty()) options_.speech = {{QStringLiteral("大家"), 0.5, 0.9}, {QStringLiteral("好"), 0.9, 1.2}};
  // Without segments of its own, a test gets one voice segment for each word: the default speech
  // gives [0.5, 0.9] and [0.9, 1.2].
  if (options_.vadSegments.isEmpty()) {
    for (const CodedWord& word : options_.speech) options_.vadSegments.append(QJsonArray{word.start, word.end});
  }
  // A constructor cannot use googletest's fatal assertions, so the failure is recorded and
  // construction goes on.
  if (!resources.install(runtime, options_.speech, options_.vadSegments)) ADD_FAILURE() << "recognisers not installed";
  const QString store = home(QStringLiteral("data/Vorlane/models"));
  QDir().mkpath(store);
  QJsonObject installed;
  for (const char* name : {"ggml-silero-v5.1.2", "ggml-small-q5_1", "ggml-large-v3-turbo-q5_0", "ggml-large-v3-q5_0"}) {
    const QString file = QString::fromLatin1(name) + QStringLiteral(".bin");
    // Each model is two files side by side, the .bin and its .scenario, and both are copied into
    // the store.
    for (const QString& suffix : {QString(), QStringLiteral(".scenario")})
      QFile::copy(runtime + QLatin1Char('/') + file + suffix, store + QLatin1Char('/') + file + suffix);
    // The hash is taken from the copy in the store, so the record describes the very file that
    // lies beside it.
    installed.insert(QString::fromLatin1(name),
                     QJsonObject{{"revision", 1}, {"sha256", sha256Of(store + QLatin1Char('/') + file)}});
  }
  QFile manifest(store + QStringLiteral("/installed.json"));
  if (manifest.open(QIODevice::WriteOnly)) manifest.write(QJsonDocument(installed).toJson());
}

ProgramUnderTest::~ProgramUnderTest() {
  // A held export would keep the program from ending.
  if (options_.heldExportSyncs) releaseExportSyncs();
  // The program is stopped while the tree, the service and the folders it uses still exist.
  if (running()) stop();
  tree_.reset();
  if (windowManager_ && windowManager_->state() != QProcess::NotRunning) {
    windowManager_->terminate();
    // A window manager that ignores the polite request for five seconds is killed; the second wait
    // lets QProcess see the end before it is destroyed.
    if (!windowManager_->waitForFinished(5000)) windowManager_->kill();
    windowManager_->waitForFinished(2000);
  }
}

bool ProgramUnderTest::holdExportSyncs() {
  if (!options_.heldExportSyncs) return false;
  QDir().mkpath(home(QStringLiteral("held-sync")));
  // The mark of an earlier hold is removed before the new hold is set; otherwise
  // waitForHeldExportSync() would return at once on the old one.
  QFile::remove(home(QStringLiteral("held-sync/held")));
  QFile hold(home(QStringLiteral("held-sync/hold")));
  return hold.open(QIODevice::WriteOnly);
}

bool ProgramUnderTest::waitForHeldExportSync(std::chrono::milliseconds limit) {
  return waitUntil([&] { return QFileInfo::exists(home(QStringLiteral("held-sync/held"))); }, limit);
}

// The hold is nothing more than this file's existence, so removing it lets go, and a call without
// a hold does nothing.
void ProgramUnderTest::releaseExportSyncs() { QFile::remove(home(QStringLiteral("held-sync/hold"))); }

QString ProgramUnderTest::home(const QString& relative) const {
  return relative.isEmpty() ? home_->path() : home_->filePath(relative);
}

QString ProgramUnderTest::files(const QString& relative) const {
  return relative.isEmpty() ? files_->path() : files_->filePath(relative);
}

// Reads what the xdg-open script written by start() has noted, one link a line. Empty while
// nothing has been opened, as the file does not exist until then.
QStringList ProgramUnderTest::openedLinks() const {
  QFile file(home(QStringLiteral("opened-links.txt")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An index past the end gives an empty object, because QJsonArray::at returns an undefined value
// there.
QJsonObject ProgramUnderTest::savedTask(int index) const { return savedTasks().at(index).toObject(); }

QStringList ProgramUnderTest::savedLineTexts(int task) const {
  QStringList texts;
  for (const auto& item : savedTask(task)["items"].toArray()) texts.append(item.toObject()["text"].toString());
  return texts;
}

// Lays words out in time: 0.2 seconds for each letter or digit, then a gap of 0.35 after a word
// that ends in a mark, else 0.02. From 0, "你好，" lasts from 0 to 0.4 and the next word starts at
// 0.75; after "大家" it would start at 0.42.
QList<CodedWord> ProgramUnderTest::spokenWords(const QStringList& words, double from) {
  const auto isContent = [](uint c) { return QChar::isLetterOrNumber(static_cast<char32_t>(c)); };
  QList<CodedWord> out;
  double t = from;
  for (const QString& word : words) {
    // Counted in whole code points, so a character that needs two UTF-16 units still adds 0.2
    // seconds once.
    const QList<uint> scalars = word.toUcs4();
    const auto characters = std::count_if(scalars.begin(), scalars.end(), isContent);
    out.append({word, t, t + 0.2 * static_cast<double>(characters)});
    // An empty word counts as having no mark, which also keeps back() off an empty list.
    const bool endsInMark = !scalars.isEmpty() && !isContent(scalars.back());
    t += 0.2 * static_cast<double>(characters) + (endsInMark ? 0.35 : 0.02);
  }
  return out;
}

// Reads the rows from the screen, so rows that are scrolled out of sight and not reported as
// showing are left out.
QStringList ProgramUnderTest::reviewLineTexts() {
  QStringList texts;
  for (const auto& node : findAllTopToBottom(named(QStringLiteral("中文字幕")))) texts.append(tree_->text(node));
  return texts;
}

QJsonArray ProgramUnderTest::savedTasks() const { return savedWorkspace()["sessions"].toArray(); }

// Takes the first workspace.json found under the projects folder. A missing, unreadable or
// malformed file gives an empty object, and savedTasks() then an empty array.
QJsonObject ProgramUnderTest::savedWorkspace() const {
  QDirIterator it(home("data/Vorlane/projects"), {"workspace.json"}, QDir::Files, QDirIterator::Subdirectories);
  if (!it.hasNext()) return {};
  QFile file(it.next());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Writes options_.speech as coded sound and, if asked, puts it under a generated picture. The
// result is the path of the .wav or .mkv, or empty when the file could not be made.
QString ProgramUnderTest::makeCodedMedia(const QString& name, double seconds, bool withPicture,
                                         const QString& picture) {
  const QString wav = files(name + QStringLiteral(".wav"));
  if (!writeCodedWav(wav, options_.speech, seconds)) return {};
  if (!withPicture) return wav;
  // Lossless sound at the recognition rate keeps the coded samples exact.
  const QString video = files(name + QStringLiteral(".mkv"));
  // In a lavfi source the first option follows "=" and later ones ":". The default becomes
  // testsrc2=size=640x360, while a picture passed in must already have an option, as in
  // color=c=black, giving color=c=black:size=640x360.
  runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("%1%2size=640x360:rate=25:duration=%3")
                 .arg(picture.isEmpty() ? QStringLiteral("testsrc2") : picture,
                      picture.isEmpty() ? QStringLiteral("=") : QStringLiteral(":"))
                 .arg(seconds),
             QStringLiteral("-i"), wav,
             QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5"),
             QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-shortest"), video});
  return QFileInfo::exists(video) ? video : QString();
}

::testing::AssertionResult ProgramUnderTest::start() {
  // Checked before anything is launched, so a missing build is named as such and not as a timeout.
  if (!QFileInfo(programPath()).isExecutable())
    return ::testing::AssertionFailure() << "no program at " << programPath().toStdString();
  if (!input_->connected()) return ::testing::AssertionFailure() << "no XTest on the display";

  // A window manager, as on a desktop: it places and focuses windows.
  if (!windowManager_ && !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
    // Kept in the object, so a second start() uses the same one. On a machine without openbox the
    // start goes on without a window manager.
    windowManager_ = std::make_unique<QProcess>();
    windowManager_->setProgram(QStringLiteral("openbox"));
    windowManager_->setArguments({QStringLiteral("--sm-disable")});
    windowManager_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    windowManager_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager_->start();
    windowManager_->waitForStarted(5000);
    // A running process is not yet a working window manager, so the start waits until the display
    // reports one.
    if (!waitUntil([&] { return input_->hasWindowManager(); }, 10s))
      return ::testing::AssertionFailure() << "the window manager did not take the screen";
  }

  // The order of the steps below matters: the machine's variables come first, then the private
  // home, then the removals, then the settings made here, and the test's own variables last so
  // that they win.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  prepareProgramHome(*home_, environment);
  // keys() returns a list of its own, so removing entries inside the loop is allowed.
  for (const QString& name : environment.keys()) {
    if (name.startsWith(QLatin1String("VORL_"))) environment.remove(name);
  }
  // Qt's own dialogs, not a desktop's, and nothing of the user's desktop.
  for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                           "KDE_FULL_SESSION", "QT_STYLE_OVERRIDE", "QT_QUICK_CONTROLS_STYLE", "WAYLAND_DISPLAY"})
    environment.remove(QString::fromLatin1(name));
  QDir().mkpath(home(QStringLiteral("tmp")));
  // The desktop's opener, as Qt finds it on the path: it notes what it was
  // asked to open instead of starting whatever browser this machine has.
  QDir().mkpath(home(QStringLiteral("bin")));
  QFile opener(home(QStringLiteral("bin/xdg-open")));
  if (!opener.open(QIODevice::WriteOnly)) return ::testing::AssertionFailure() << "cannot write the opener stand-in";
  // The script finds its log from its own place: started as bin/xdg-open, it appends to
  // opened-links.txt one folder up, which is the home.
  opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/../opened-links.txt\"\n");
  // Closed before use, since the kernel refuses to run a file that is still open for writing, and
  // the text may sit in the buffer until then.
  opener.close();
  opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Put in front of the existing path, so the script is found before an installed opener.
  environment.insert(QStringLiteral("PATH"), home(QStringLiteral("bin")) + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
  const std::pair<const char*, QString> settings[] = {
      {"VORL_API", service_->baseURL()},
      {"VORL_RUNTIME_ROOT", home(QStringLiteral("recognisers"))},
      {"VORL_ACCOUNT_STORAGE", QStringLiteral("defaults")},
      {"DBUS_SESSION_BUS_ADDRESS", PrivateSessionBus::address()},
      {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", QStringLiteral("1")},
      {"QT_QPA_PLATFORM", QStringLiteral("xcb")},
      {"QT_LOGGING_RULES", QStringLiteral("vorlane.app.info=true")},
      {"LIBGL_ALWAYS_SOFTWARE", QStringLiteral("1")},
      {"TMPDIR", home(QStringLiteral("tmp"))},
      // No sound server: the program plays without an audio device,
      // whatever this machine has.
      {"PULSE_SERVER", QStringLiteral("unix:") + home(QStringLiteral("no-sound-server"))},
      {"PIPEWIRE_REMOTE", home(QStringLiteral("no-sound-server"))},
  };
  for (const auto& [name, value] : settings) environment.insert(QString::fromLatin1(name), value);
  // Written even at 1, so that a scale factor set on this machine does not change the program's
  // size.
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(options_.scaleFactor.value_or(1)));
  if (options_.heldExportSyncs) {
    QDir().mkpath(home(QStringLiteral("held-sync")));
    environment.insert(QStringLiteral("VORLANE_HELD_SYNC"), home(QStringLiteral("held-sync")));
    const QString preloaded = environment.value(QStringLiteral("LD_PRELOAD"));
    // The library goes before anything already preloaded, with a space between them as LD_PRELOAD
    // expects.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VORLANE_HELD_SYNC) +
                                                         (preloaded.isEmpty() ? QString() : u' ' + preloaded));
    // A sanitized program finds its runtime after the preloaded library.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (sanitizer.isEmpty() ? QString() : sanitizer + u':') + QStringLiteral("verify_asan_link_order=0"));
  }
  // Last of all, so a test can replace any value set above.
  for (const auto& [name, value] : options_.environment) environment.insert(name, value);

  // The output goes to files, not pipes: errors() can read the log at any time, and the program
  // cannot block on a full pipe. QProcess truncates the files at each start, so an old run's log
  // cannot pass for a new window.
  program_ = std::make_unique<QProcess>();
  program_->setProcessEnvironment(environment);
  program_->setWorkingDirectory(home());
  program_->setStandardOutputFile(home(QStringLiteral("program.out")));
  program_->setStandardErrorFile(home(QStringLiteral("program.err")));
  // This runs in the child between fork and exec, so the two options are captured by value and the
  // work is kept to system calls.
  program_->setChildProcessModifier([limit = options_.fileSizeLimit, ordinary = options_.ordinaryUser] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Checked once the program runs: a modifier cannot fail the start.
    if (ordinary) dropRootsFilePowers();
    rlimit size{};
    if (limit && ::getrlimit(RLIMIT_FSIZE, &size) == 0) {
      // The soft limit alone is lowered, and no higher than the hard limit allows. The hard limit
      // stays as it was, so limitFileSize() can raise the soft one again later.
      size.rlim_cur = std::min(rlim_t(*limit), size.rlim_max);
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
  });
  program_->start(programPath(), {});
  if (!program_->waitForStarted(10000)) return ::testing::AssertionFailure() << "the program did not start";
  // Read from the running program, because the powers go at exec and the modifier ignores whether
  // dropping them worked.
  if (options_.ordinaryUser && !withoutRootsFilePowers(program_->processId()))
    return ::testing::AssertionFailure() << "the program still has root's powers over file modes";

  QElapsedTimer clock;
  clock.start();
  // The program's log on stderr tells when the window is up. An early end stops the wait at once
  // and puts the log into the failure.
  while (!errors().contains("workspace window shown")) {
    if (!running() || clock.elapsed() > kStartTimeoutMs)
      return ::testing::AssertionFailure() << "no window; stderr:\n" << errors().toStdString();
    turn();
  }
  // Made anew at each start, and only after the window is up. The scale set below turns the
  // program's logical places into the screen pixels that clicks need.
  tree_ = std::make_unique<AccessibleTree>(PrivateSessionBus::address());
  if (!tree_->connected()) return ::testing::AssertionFailure() << "no accessibility bus";
  tree_->setScale(options_.scaleFactor.value_or(1));
  while (!(application_ = tree_->application(QStringLiteral("Vorlane")))) {
    if (!running() || clock.elapsed() > kStartTimeoutMs)
      return ::testing::AssertionFailure() << "the program never joined the accessibility bus; stderr:\n"
                                           << errors().toStdString();
    turn();
  }
  // The window manager places the window after it is first shown.
  Query frame;
  frame.role = AccessibleRole::frame;
  QRect last;
  int steady = 0;
  // Three repeats are needed, that is four equal readings in a row, and an empty box starts the
  // count again. Running out of time here does not fail the start.
  while (steady < 3 && clock.elapsed() < kStartTimeoutMs) {
    const std::optional<Node> window = tree_->find(*application_, frame);
    const QRect now = window ? tree_->extents(*window) : QRect();
    steady = !now.isEmpty() && now == last ? steady + 1 : 0;
    last = now;
    turn();
  }
  return ::testing::AssertionSuccess();
}

bool ProgramUnderTest::running() const { return program_ && program_->state() != QProcess::NotRunning; }

qint64 ProgramUnderTest::processId() const { return running() ? program_->processId() : 0; }

// Changes the limit of the program while it runs; no value lifts it to the hard limit. False when
// the program is not running or the kernel refuses.
bool ProgramUnderTest::limitFileSize(std::optional<qint64> bytes) {
  if (!running()) return false;
  const auto pid = static_cast<pid_t>(program_->processId());
  rlimit size{};
  // The present limits are read first, because prlimit sets both and the hard one must be handed
  // back unchanged.
  if (::prlimit(pid, RLIMIT_FSIZE, nullptr, &size) != 0) return false;
  size.rlim_cur = bytes ? std::min(rlim_t(*bytes), size.rlim_max) : size.rlim_max;
  return ::prlimit(pid, RLIMIT_FSIZE, &size, nullptr) == 0;
}

// Asks the program to end and kills it after 30 seconds. For a program that has already ended it
// gives the exit code of that end; -1 stands for a crash, a timeout or a program that was not
// started.
int ProgramUnderTest::stop() {
  if (!running()) return program_ && program_->exitStatus() == QProcess::NormalExit ? program_->exitCode() : -1;
  ::kill(static_cast<pid_t>(program_->processId()), SIGTERM);
  const int code = waitForEnd(30s);
  // The code was taken before this kill, so a program that had to be killed is still reported as
  // -1.
  if (running()) {
    program_->kill();
    program_->waitForFinished(5000);
  }
  return code;
}

// Gives -1 both when the program is still running at the limit and when it did not end normally;
// running() tells the two apart.
int ProgramUnderTest::waitForEnd(std::chrono::milliseconds limit) {
  if (running() && !program_->waitForFinished(static_cast<int>(limit.count()))) return -1;
  return program_ && program_->exitStatus() == QProcess::NormalExit ? program_->exitCode() : -1;
}

bool ProgramUnderTest::closeWindow() { return input_->closeWindow(QStringLiteral("Vorlane")); }

QByteArray ProgramUnderTest::errors() {
  QFile file(home(QStringLiteral("program.err")));
  // The whole file is read each time. If it cannot be opened, the text of the last successful read
  // is returned.
  if (file.open(QIODevice::ReadOnly)) errors_ = file.readAll();
  return errors_;
}

// Keeps this process's events going while it waits. The condition is looked at before the clock,
// so even a limit of zero gives it one look, and a slow condition can run past the limit because
// time is checked between looks.
bool ProgramUnderTest::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  // Every look at the window is answered on the program's main thread: a
  // long wait looks less often, so the program's own work goes on.
  const int pause = limit > 30s ? 500 : 40;
  while (!condition()) {
    if (clock.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(static_cast<unsigned long>(pause));
  }
  return true;
}

// Searches the whole application, or just the part below `within`. None when the limit passes or
// start() has not yet found the application.
std::optional<ProgramUnderTest::Node> ProgramUnderTest::waitFor(const Query& query, std::chrono::milliseconds limit,
                                                                std::optional<Node> within) {
  if (!application_) return std::nullopt;
  std::optional<Node> found;
  // An ended program is no longer asked, but the wait still runs to its limit.
  waitUntil([&] { return running() && (found = tree_->find(within.value_or(*application_), query)).has_value(); },
            limit);
  return found;
}

// The opposite of waitFor(): true as soon as one look finds no match. A node that has not appeared
// yet counts as gone as well, so first make sure that it was there.
bool ProgramUnderTest::gone(const Query& query, std::chrono::milliseconds limit) {
  return waitUntil([&] { return !application_ || !tree_->find(*application_, query); }, limit);
}

::testing::AssertionResult ProgramUnderTest::answerAlert(const QString& title, const QString& buttonName) {
  Query alert;
  alert.role = AccessibleRole::alert;
  alert.name = title;
  const std::optional<Node> question = waitFor(alert);
  if (!question) return notFound(QStringLiteral("the question ") + title);
  Query answer;
  answer.role = AccessibleRole::pushButton;
  answer.name = buttonName;
  // Searched for inside the question, so a button of the same name in the window behind it is not
  // taken.
  const std::optional<Node> choice = waitFor(answer, std::chrono::seconds(5), question);
  if (!choice) return notFound(buttonName + QStringLiteral(" in ") + title);
  input_->click(tree_->extents(*choice).center());
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderTest::notFound(const QString& what) {
  // Collects what explains a missing control: whether the program still runs or how it ended, the
  // whole tree as it is now, and the last 4000 bytes of its log.
  const QString state = running() ? QStringLiteral("running")
                                   : QStringLiteral("ended with status %1 (%2)")
                                         .arg(program_ ? program_->exitCode() : -1)
                                         .arg(program_ && program_->exitStatus() == QProcess::CrashExit
                                                  ? QStringLiteral("crashed")
                                                  : QStringLiteral("exited"));
  return ::testing::AssertionFailure() << "not found: " << what.toStdString() << "; the program "
                                       << state.toStdString() << "\n--- window:\n"
                                       << dump().toStdString() << "\n--- stderr:\n"
                                       << errors().right(4000).toStdString();
}

::testing::AssertionResult ProgramUnderTest::click(const Query& query, std::chrono::milliseconds limit) {
  const std::optional<Node> node = waitFor(query, limit);
  // For the messages: the whole name if the query has one, else the part of a name it looks for.
  const QString what = query.name.isEmpty() ? query.nameContains : query.name;
  if (!node) return notFound(what);
  const QRect box = tree_->extents(*node);
  // A node can be in the tree and still have an empty box, and the centre of such a box would send
  // the click to an unrelated place.
  if (box.isEmpty()) return ::testing::AssertionFailure() << what.toStdString() << " has no place on screen";
  input_->click(box.center());
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderTest::scrollIntoView(const Query& query, QRect* restingAt,
                                                            std::chrono::milliseconds limit) {
  // Finds the node, picks the scrolled area around it, turns the wheel until the node lies inside,
  // and then checks that it stays there. Without a scrolled area the node counts as in view
  // wherever it is, and no wheel is turned.
  const std::optional<Node> node = waitFor(query, limit);
  const QString what = query.name.isEmpty() ? query.nameContains : query.name;
  if (!node) return notFound(what);
  // The innermost panel with a scroll bar whose box holds the node's column.
  Query bars;
  bars.role = 48;  // scroll bar
  std::optional<QRect> viewport;
  QRect box = tree_->extents(*node);
  for (const Node& bar : tree_->findAll(*application_, bars)) {
    const QRect area = tree_->extents(bar);
    // A bar counts if it is at least 40 pixels high and spans the column of the node's centre.
    if (area.height() < 40 || box.center().x() < area.left() || box.center().x() > area.right()) continue;
    // The smallest area wins: a list of 400 by 300 (120,000 pixels) is chosen over the page of
    // 1200 by 800 (960,000) around it.
    if (!viewport || area.height() * area.width() < viewport->height() * viewport->width()) viewport = area;
  }
  // A flicked view glides on after the wheel stops: each turn waits until the
  // node rests, so a glide past the view is seen and turned back.
  const auto rest = [&] {
    // At rest means three readings in a row equal to the one before, taken 60 ms apart. After 50
    // readings it gives up and keeps the last box, so a view in constant motion cannot hang the
    // test.
    for (int steady = 0, step = 0; steady < 3 && step < 50; ++step) {
      QThread::msleep(60);
      const QRect now = tree_->extents(*node);
      steady = now == box ? steady + 1 : 0;
      box = now;
    }
  };
  // Places are whole pixels of a layout in fractions of them: a node flush
  // with its view's edge may read one pixel past it.
  const auto inView = [&](const QRect& place) { return !viewport || viewport->adjusted(-1, -1, 1, 1).contains(place); };
  // Done only where the node still lies after a pause: a view that moved
  // meanwhile is scrolled and waited for again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    rest();
    // Each turn goes towards the node, judged by its centre against the middle of the view, so a
    // glide past it is answered the other way. A node larger than the view can never lie inside it
    // and ends in the failure below.
    for (int step = 0; viewport && step < 60 && !inView(box); ++step) {
      input_->wheel(viewport->center(), box.center().y() > viewport->center().y() ? 1 : -1);
      rest();
    }
    if (!inView(box))
      return ::testing::AssertionFailure() << what.toStdString() << " stays outside its scrolled view";
    QThread::msleep(1500);
    const QRect now = tree_->extents(*node);
    // A box that moved during the pause, or left the view, sends the loop round again from its new
    // place.
    if (now != box || !inView(now)) {
      box = now;
      continue;
    }
    // Written only on success; on failure the caller's rectangle is left alone.
    if (restingAt != nullptr) *restingAt = box;
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << what.toStdString() << " never came to rest in its view";
}

::testing::AssertionResult ProgramUnderTest::scrollToAndClick(const Query& query, std::chrono::milliseconds limit) {
  QRect box;
  // The click uses the place at which the node was seen to rest, so the position is not asked for
  // again.
  if (auto shown = scrollIntoView(query, &box, limit); !shown) return shown;
  input_->click(box.center());
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderTest::clickButton(const QString& name, std::chrono::milliseconds limit) {
  Query query;
  query.role = AccessibleRole::pushButton;
  query.name = name;
  return click(query, limit);
}

::testing::AssertionResult ProgramUnderTest::typeInto(const Query& field, const QString& text) {
  // The click gives the field the focus, and selecting all before the backspace removes what it
  // held, so the field ends up with `text` alone.
  if (auto clicked = click(field); !clicked) return clicked;
  input_->key(QStringLiteral("ctrl+a"));
  input_->key(QStringLiteral("BackSpace"));
  input_->type(text);
  return ::testing::AssertionSuccess();
}

// Window 0 stands for the whole screen, so the picture also holds menus and dialogs outside the
// main window. A null image when there is no screen.
QImage ProgramUnderTest::grabScreen() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->grabWindow(0).toImage() : QImage();
}

std::optional<QRect> ProgramUnderTest::restingPlace(const Node& node, std::chrono::milliseconds limit) {
  QRect last;
  int steady = 0;
  std::optional<QRect> place;
  waitUntil([&] {
    const QRect now = tree_->extents(node);
    steady = !now.isEmpty() && now == last ? steady + 1 : 0;
    last = now;
    // Two repeats make a place, so three equal readings that are not empty. None when the node is
    // still moving at the limit.
    if (steady >= 2) place = now;
    return place.has_value();
  }, limit);
  return place;
}

std::optional<QImage> ProgramUnderTest::steadyPicture(const QRect& area, std::chrono::milliseconds limit) {
  QImage last;
  std::optional<QImage> picture;
  waitUntil([&] {
    QImage now = grabScreen().copy(area);
    // Two grabs in a row must match in every pixel. An area that keeps changing, such as a playing
    // video, gives none at the limit.
    if (!now.isNull() && now == last) picture = now;
    last = std::move(now);
    return picture.has_value();
  }, limit);
  return picture;
}

// Empty before the program has joined the accessibility bus, so a failure report can be made at
// any point.
QString ProgramUnderTest::dump() { return application_ && tree_ ? tree_->dump(*application_) : QString(); }

::testing::AssertionResult ProgramUnderTest::chooseFromMenu(const QString& menu, const QStringList& path) {
  // Opens the menu by its title on the bar and clicks the items of `path` in turn, each one making
  // the next visible. The path must hold at least one item, because the first is used to see
  // whether the menu opened.
  const std::optional<Node> title = waitFor(named(menu, AccessibleRole::menuBar));
  if (!title) return notFound(menu);
  // A click on the bar right after a menu closed may only take the bar out
  // of its menu mode: the title is clicked again while the menu does not show.
  const Query first = named(path.first(), AccessibleRole::menuItem);
  for (int attempt = 0; attempt < 3; ++attempt) {
    input_->click(tree_->extents(*title).center());
    if (waitFor(first, 2s)) break;
  }
  // If the menu stayed closed through all three tries, the first click here fails and supplies the
  // report.
  for (const QString& item : path)
    if (auto clicked = click(named(item, AccessibleRole::menuItem), 5s); !clicked) return clicked;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderTest::signIn(const QString& email) {
  Query field;
  field.name = QStringLiteral("邮箱地址");
  // The address field is found by name alone, without a role, and any earlier content is replaced.
  if (auto typed = typeInto(field, email); !typed) return typed;
  // A password field keeps its name to itself: the user tabs to it.
  input_->key(QStringLiteral("Tab"));
  input_->type(QStringLiteral("a-long-password"));
  input_->key(QStringLiteral("Return"));
  Query submit;
  submit.role = AccessibleRole::pushButton;
  submit.name = QStringLiteral("登录");
  // The sign-in counts as done when its button has left the screen, which is given 20 seconds.
  if (!gone(submit, 20s)) return notFound(QStringLiteral("the workspace after signing in"));
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderTest::startOnAFinishedTask(double seconds) {
  // Leaves the program on the result screen of a generated video. The order is fixed: the file
  // dialog can be used only after the sign-in, and the sign-in needs a running program.
  if (auto started = start(); !started) return started;
  if (auto signedIn = signIn(); !signedIn) return signedIn;
  const QString media = makeCodedMedia(QStringLiteral("talk"), seconds, true);
  if (media.isEmpty()) return ::testing::AssertionFailure() << "no test video";
  return recognise(media);
}

::testing::AssertionResult ProgramUnderTest::chooseExportFormat(const QString& row, bool byShortcut) {
  // The shortcut and the button lead to the same format picker, so everything after this choice is
  // shared.
  if (byShortcut) {
    input_->key(QStringLiteral("ctrl+e"));
  } else if (auto clicked = clickButton(QStringLiteral("导出")); !clicked) {
    return clicked;
  }
  Query picker;
  picker.role = AccessibleRole::comboBox;
  // Matched by the full-width bracket that a row such as "带字幕视频（MP4 / MOV / M4V）" contains, so no
  // particular format has to be selected beforehand.
  picker.nameContains = QStringLiteral("（");
  if (auto clicked = click(picker); !clicked) return clicked;
  Query item;
  item.role = AccessibleRole::menuItem;
  item.name = row;
  return click(item);
}

::testing::AssertionResult ProgramUnderTest::openSubtitles(const QByteArray& srt) {
  QFile file(files(QStringLiteral("lines.srt")));
  // A buffered write can report success before the bytes reach the disk, so the flush is checked
  // as well as the count.
  if (!file.open(QIODevice::WriteOnly) || file.write(srt) != srt.size() || !file.flush())
    return ::testing::AssertionFailure() << "could not write " << file.fileName().toStdString();
  file.close();
  if (auto clicked = clickButton(QStringLiteral("已有字幕")); !clicked) return clicked;
  if (auto answered = answerFileDialog(file.fileName()); !answered) return answered;
  if (!waitFor(button(QStringLiteral("导出")), std::chrono::seconds(60))) return notFound(QStringLiteral("the result screen"));
  return ::testing::AssertionSuccess();
}

// Waits up to two minutes for an error alert whose text begins with `start`. The last text seen is
// returned even when it does not match, so the test can show what the program said instead; empty
// when no alert was up at the last look.
QString ProgramUnderTest::errorAlertMessage(const QString& start) {
  Query alert;
  alert.role = AccessibleRole::alert;
  alert.name = QStringLiteral("出错了");
  QString message;
  waitUntil([&] {
    const auto shown = find(alert);
    // The alert's name is its title, and the message itself is in the description.
    message = shown ? tree_->description(*shown) : QString();
    return message.startsWith(start);
  }, std::chrono::seconds(120));
  return message;
}

::testing::AssertionResult ProgramUnderTest::exportVideoUnderItsProposedName() {
  if (auto chosen = chooseExportFormat(QStringLiteral("带字幕视频（MP4 / MOV / M4V）")); !chosen) return chosen;
  if (auto clicked = clickButton(QStringLiteral("继续")); !clicked) return clicked;
  if (auto clicked = clickButton(QStringLiteral("MP4（推荐）")); !clicked) return clicked;
  Query dialog;
  dialog.role = AccessibleRole::dialog;
  dialog.nameContains = QStringLiteral("导出带字幕视频");
  if (!waitFor(dialog)) return notFound(QStringLiteral("the video save dialog"));
  // Return accepts the name the dialog proposes. The export is only started here, and its end is
  // left to the caller.
  input_->key(QStringLiteral("Return"));
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderTest::confirmAndTranslate() {
  if (auto clicked = clickButton(QStringLiteral("确认中文")); !clicked) return clicked;
  // This button shows that the confirmation has taken effect; the translation box is not touched
  // before that.
  if (!waitFor(button(QStringLiteral("修改中文")))) return notFound(QStringLiteral("the confirmed Chinese"));
  if (auto clicked = click(named(QStringLiteral("翻译"), AccessibleRole::checkBox)); !clicked) return clicked;
  if (auto clicked = clickButton(QStringLiteral("生成译文")); !clicked) return clicked;
  // The button for generating again stands for a finished translation.
  if (!waitFor(button(QStringLiteral("重新生成")), 20s)) return notFound(QStringLiteral("the translation"));
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderTest::typeIntoLine(int row, const QString& text) {
  Query line;
  line.name = QStringLiteral("中文字幕");
  const QList<Node> lines = findAllTopToBottom(line);
  if (lines.size() <= row) return notFound(QStringLiteral("line %1").arg(row + 1));
  const Node chosen = lines.at(row);
  input_->click(tree_->extents(chosen).center());
  // Keys go to whatever has the focus, so typing waits until the click has selected the line.
  if (!waitUntil([&] { return tree_->hasState(chosen, AccessibleState::selected); }, std::chrono::seconds(5)))
    return ::testing::AssertionFailure() << "the line was not selected";
  input_->key(QStringLiteral("End"));
  input_->type(text);
  // The text was added at the end of the line, so the end alone is compared and what stood there
  // before does not matter.
  if (!waitUntil([&] { return tree_->text(chosen).endsWith(text); }, std::chrono::seconds(5)))
    return ::testing::AssertionFailure() << "typed text not shown: " << tree_->text(chosen).toStdString();
  return ::testing::AssertionSuccess();
}

// One look without waiting, for use inside conditions that waitUntil() repeats.
std::optional<ProgramUnderTest::Node> ProgramUnderTest::find(const Query& query) {
  return application_ && tree_ ? tree_->find(*application_, query) : std::nullopt;
}

QList<ProgramUnderTest::Node> ProgramUnderTest::findAllTopToBottom(const Query& query) {
  if (!application_ || !tree_) return {};
  QList<Node> found = tree_->findAll(*application_, query);
  // Nodes at the same height keep their order in the tree. Every comparison asks the program for
  // two boxes, so this is slow for long lists and expects the layout to be at rest.
  std::stable_sort(found.begin(), found.end(),
                   [&](const Node& a, const Node& b) { return tree_->extents(a).top() < tree_->extents(b).top(); });
  return found;
}

ProgramUnderTest::Query ProgramUnderTest::button(const QString& name) {
  Query query;
  query.role = AccessibleRole::pushButton;
  query.name = name;
  return query;
}

::testing::AssertionResult ProgramUnderTest::startRecognising(const QString& media) {
  // Chooses the media file, puts away the hint if it appears within five seconds, and starts the
  // task. It returns once the button is clicked, without waiting for a result.
  if (auto clicked = clickButton(QStringLiteral("音频 / 视频")); !clicked) return clicked;
  if (auto chosen = answerFileDialog(media); !chosen) return chosen;
  // The first task shows a one-time hint about parallel tasks.
  if (waitFor(button(QStringLiteral("知道了")), 5s)) {
    if (auto clicked = clickButton(QStringLiteral("知道了")); !clicked) return clicked;
  }
  return clickButton(QStringLiteral("生成字幕"));
}

::testing::AssertionResult ProgramUnderTest::recognise(const QString& media) {
  if (auto started = startRecognising(media); !started) return started;
  // The export button marks the finished result. With a limit this long waitUntil() looks twice a
  // second, which leaves the program more time for its work.
  if (!waitFor(button(QStringLiteral("导出")), 240s)) return notFound(QStringLiteral("the result screen"));
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderTest::pickInFileDialog(const QString& path) {
  // Picks a file by walking the dialog's list, where answerFileDialog() types the whole path. It
  // enters the folder, moves down the list until the name field shows the file, and accepts; the
  // whole round is repeated if the dialog answers with a notice.
  Query dialog;
  dialog.role = AccessibleRole::dialog;
  const std::optional<Node> shown = waitFor(dialog);
  if (!shown) return notFound(QStringLiteral("the file dialog"));
  Query field;
  field.role = AccessibleRole::text;
  const std::optional<Node> name = waitFor(field, 10s, shown);
  if (!name) return notFound(QStringLiteral("the file dialog's name field"));
  const QFileInfo file(path);
  // On a loaded machine the dialog may take a name half typed and say, in a
  // notice of its own title, that it finds no such file: the notice is
  // closed and the file picked again.
  Query notice;
  notice.role = AccessibleRole::alert;
  // The notice has the same title as the dialog, and its alert role tells the two apart.
  notice.name = tree_->name(*shown);
  Query noticeButton;
  noticeButton.role = AccessibleRole::pushButton;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (const std::optional<Node> shownNotice = find(notice)) {
      if (const std::optional<Node> ok = waitFor(noticeButton, 5s, shownNotice))
        input_->click(tree_->extents(*ok).center());
      // The name field is used again only after the notice has left or five seconds have passed,
      // since a click would otherwise land on the notice.
      gone(notice, 5s);
    }
    input_->click(tree_->extents(*name).center());
    input_->key(QStringLiteral("ctrl+a"));
    // The folder without a closing slash: the completer then offers only the
    // folder itself, which the first Return may take.
    input_->type(file.absolutePath());
    Query item;
    item.name = file.fileName();
    std::optional<Node> listed;
    // Up to three Returns, each followed by three seconds for the file to show up in the list.
    for (int step = 0; step < 3 && !listed; ++step) {
      input_->key(QStringLiteral("Return"));
      listed = waitFor(item, 3s, shown);
    }
    if (!listed) return notFound(QStringLiteral("the file in the dialog's list"));
    // Into the folder's list (just before the name field), then down it until
    // the name field shows the file, as the dialog names what the list selects.
    input_->key(QStringLiteral("shift+Tab"));
    // The number of entries bounds the walk: in a folder of four, one Space and at most four Downs
    // are sent, which is enough to reach the last entry from the first.
    const int entries = int(QDir(file.absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    bool chosen = false;
    for (int step = 0; step <= entries && !chosen; ++step) {
      // Space selects the entry the focus marks, Down the next one.
      input_->key(step == 0 ? QStringLiteral("space") : QStringLiteral("Down"));
      // The name field must read exactly the file's name before the next key is sent, so a slow
      // dialog is not run past the file.
      chosen = waitUntil([&] { return tree_->text(*name) == file.fileName(); }, 1s);
    }
    if (!chosen) {
      // The picture goes into the test's files folder, beside the tree in the failure text, to
      // show what the dialog looked like.
      grabScreen().save(files(QStringLiteral("file-dialog.png")));
      return ::testing::AssertionFailure() << "the name field reads " << tree_->text(*name).toStdString() << "\n"
                                           << tree_->dump(*shown).toStdString();
    }
    input_->key(QStringLiteral("Return"));
    const auto closed = [&] { return !tree_->hasState(*shown, AccessibleState::showing); };
    // Either outcome ends the wait: the dialog has closed, or a notice has appeared and the next
    // attempt deals with it.
    waitUntil([&] { return closed() || find(notice).has_value(); }, 20s);
    if (closed()) return ::testing::AssertionSuccess();
    // Still open without a notice means that repeating the same keys has no reason to help, so the
    // failure is reported now.
    if (!find(notice)) break;
  }
  return ::testing::AssertionFailure() << "the file dialog stayed open for " << path.toStdString() << "\n"
                                       << dump().toStdString();
}

::testing::AssertionResult ProgramUnderTest::answerFileDialog(const QString& path) {
  // Types the full path into the name field and accepts it. It does not need the file to be in the
  // list, but the dialog must have a text field within ten seconds.
  Query dialog;
  dialog.role = AccessibleRole::dialog;
  const std::optional<Node> shown = waitFor(dialog);
  if (!shown) return notFound(QStringLiteral("the file dialog"));
  Query field;
  field.role = AccessibleRole::text;
  const std::optional<Node> name = waitFor(field, 10s, shown);
  if (!name) return notFound(QStringLiteral("the file dialog's name field"));
  input_->click(tree_->extents(*name).center());
  input_->key(QStringLiteral("ctrl+a"));
  input_->type(path);
  // The first Return may only take the completer's suggestion.
  for (int attempt = 0; attempt < 3; ++attempt) {
    input_->key(QStringLiteral("Return"));
    // The dialog's own node is watched, so a Return that only filled in the name is followed by
    // another, up to three in all.
    if (waitUntil([&] { return !tree_->hasState(*shown, AccessibleState::showing); }, 2s))
      return ::testing::AssertionSuccess();
  }
  grabScreen().save(files(QStringLiteral("file-dialog.png")));
  return ::testing::AssertionFailure() << "the file dialog stayed open for " << path.toStdString() << "\n"
                                       << dump().toStdString();
}

}  // namespace vorlane::test
