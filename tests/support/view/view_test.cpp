/*
 * Prepares a process for repeatable rendering, then loads, drives and checks QML components in it.
 * ensureViewApplication orders the set-up so that display, environment and fonts are settled
 * before the application object exists. ViewFixture then owns an engine, a window and a root item:
 * load or loadQml fills the window, advance moves the clock and grab yields a picture for
 * matchesReference to judge. Engine warnings gather over the fixture's life and fail the test when
 * it is destroyed. componentProblems needs no window and returns its messages to the caller
 * instead.
 */
#include "support/view/view_test.h"

#include "platform/text/interface_fonts.h"
#include "support/view/hang_watchdog.h"
#include "support/project_fonts.h"
#include "support/view/stepped_animation_driver.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace vorlane::test {
namespace {

// Animations start (and bindings settle) through queued calls; a few turns
// of the loop deliver them before the clock moves.
void settle() {
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
}

// An Xvfb of our own when no X server was given; it dies with the process.
// Many start and stop at once, so the display number is chosen here rather
// than by the server: a number just given up may still have its abstract
// socket held by a server shutting down, and a client would reach that one.
// Our process id names a number no other live test uses. -noreset: an X
// server resets when its last client leaves and drops connections meanwhile.
void startOwnXServer(QSize screenSize) {
  // The first number lies between 1000 and 50999: process 123456 starts at 1000 + 23456 = 24456.
  // Up to 19 numbers after it are tried when that one fails.
  const int first = 1000 + int(::getpid() % 50000);
  for (int display = first; display < first + 20; ++display) {
    auto* server = new QProcess;  // kept for the life of the process
    server->setProgram(QStringLiteral("Xvfb"));
    server->setArguments({QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    // Runs in the child before it executes Xvfb. The kernel then sends the server SIGTERM when the
    // thread that started it ends, so even a crashed test leaves no server behind.
    server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Only the error channel is forwarded; standard output must stay readable here, because the
    // display number arrives on it.
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->start();
    // The server writes its number and a newline once it accepts clients, so the newline marks
    // both a whole number and a ready server. Each wait for more output lasts at most 10 s.
    QByteArray number;
    while (!number.contains('\n') && server->waitForReadyRead(10000)) number += server->readAllStandardOutput();
    number = number.trimmed();
    if (!number.isEmpty()) {
      qputenv("DISPLAY", ":" + number);
      return;
    }
    // Taken after all: the server has ended (or is made to); try the next number.
    server->kill();
    server->waitForFinished(5000);
    delete server;
  }
  ADD_FAILURE() << "no X server: DISPLAY is not set and Xvfb did not start";
}

}  // namespace

void ensureViewApplication() { ensureViewApplication(QSize(1920, 1080)); }

void ensureViewApplication(QSize screenSize) {
  // An application that already exists is kept as it is: none of the settings below are applied
  // and the screen size is ignored.
  if (QCoreApplication::instance()) return;
  startHangWatchdog();
  if (qEnvironmentVariableIsEmpty("DISPLAY")) startOwnXServer(screenSize);
  // Qt and Mesa read these variables while the platform and the scene graph start, so they must be
  // set before the application is created.
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QSG_RHI_BACKEND", "opengl");
  qputenv("QSG_RENDER_LOOP", "basic");
  qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
  qputenv("GALLIUM_DRIVER", "llvmpipe");
  qputenv("LP_NUM_THREADS", "1");
  qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
  qputenv("QT_SCALE_FACTOR", "1");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
  static QTemporaryDir home;  // the user's folders, never the real ones
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const QString path = home.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
  }
  useProjectFontsOnly(home.path());
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  // QApplication keeps referring to argc and argv for its whole life, so they must be static
  // rather than locals of this call.
  static int argc = 1;
  static char name[] = "vorlane_view_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  InterfaceFonts::apply();
  // The first call installs the driver, which puts animations under the stepped clock before any
  // view is loaded.
  SteppedAnimationDriver::instance();
}

void prepareEngine(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

namespace {

QStringList problemsOf(QQmlEngine& engine, QQmlComponent& component) {
  QStringList problems;
  auto note = QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& warnings) {
    for (const QQmlError& w : warnings) problems << w.toString();
  });
  // Gives an asynchronous load about 10 s, in turns of 10 ms that keep the event loop running.
  for (int waited = 0; component.isLoading() && waited < 10000; waited += 10) QTest::qWait(10);
  if (component.isError()) {
    for (const QQmlError& e : component.errors()) problems << e.toString();
  } else {
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
      for (const QQmlError& e : component.errors()) {
        // A component with required properties is made by its own tests.
        if (!e.description().contains(QLatin1String("Required property"))) problems << e.toString();
      }
    }
    // The object is still alive here, so warnings from its queued calls are collected too.
    QCoreApplication::processEvents();
  }
  // The lambda refers to the local list, so the connection must not outlive this call; the engine
  // does.
  QObject::disconnect(note);
  return problems;
}

}  // namespace

QStringList componentProblems(QQmlEngine& engine, const QUrl& url) {
  QQmlComponent component(&engine, url);
  return problemsOf(engine, component);
}

QStringList componentProblems(QQmlEngine& engine, const QByteArray& qml) {
  QQmlComponent component(&engine);
  // The URL names the inline text in error messages and is the base for its relative references.
  component.setData(qml, QUrl(QStringLiteral("qrc:/vorlane_test/Inline.qml")));
  return problemsOf(engine, component);
}

::testing::AssertionResult matchesReference(const QImage& grabbed, const QString& referencePath,
                                            ImageTolerance tolerance) {
  // Both pictures are brought to ARGB32, since the comparison reads their scan lines as QRgb
  // values.
  const QImage image = grabbed.convertToFormat(QImage::Format_ARGB32);
  const QString path =
      QDir::isAbsolutePath(referencePath) ? referencePath : QStringLiteral(VORLANE_TEST_SOURCE_DIR "/") + referencePath;
  // Update mode returns before any comparison, so such a run succeeds whatever the grab shows.
  if (qEnvironmentVariableIntValue("VORLANE_UPDATE_REFERENCES") == 1) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    return ::testing::AssertionSuccess() << "wrote " << path.toStdString();
  }
  const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32);
  const QString failures = QStringLiteral(VORLANE_TEST_BINARY_DIR "/view_failures/");
  const QString stem = QFileInfo(referencePath).completeBaseName();
  auto keep = [&](const QImage& actual, const QImage& diff) {
    QDir().mkpath(failures);
    actual.save(failures + stem + QStringLiteral(".actual.png"));
    if (!diff.isNull()) diff.save(failures + stem + QStringLiteral(".diff.png"));
  };
  if (reference.isNull()) {
    keep(image, {});
    return ::testing::AssertionFailure() << "no reference picture " << path.toStdString()
                                         << " (VORLANE_UPDATE_REFERENCES=1 writes it)";
  }
  // Must precede the pixel loop, which uses the grab's width and height to index both pictures.
  if (reference.size() != image.size()) {
    keep(image, {});
    return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height() << " differs from "
                                         << reference.width() << "x" << reference.height() << " of "
                                         << path.toStdString();
  }
  QImage diff(image.size(), QImage::Format_ARGB32);
  diff.fill(Qt::black);
  qint64 different = 0;
  int worst = 0;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const QRgb* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The largest difference of any single channel decides: (10, 20, 30) against (12, 20, 25)
      // gives 5, which is over the default tolerance of 3.
      const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
      worst = std::max(worst, d);
      if (d > tolerance.channel) {
        ++different;
        diff.setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  }
  // With the default fraction a 640x400 grab has 256000 pixels, so 128 different ones still pass
  // and 129 fail.
  const double share = double(different) / (double(image.width()) * image.height());
  if (share > tolerance.fraction) {
    keep(image, diff);
    return ::testing::AssertionFailure() << different << " pixels (" << share * 100 << "%) differ by more than "
                                         << tolerance.channel << " from " << path.toStdString()
                                         << " (largest difference " << worst << "); grab and map in "
                                         << failures.toStdString();
  }
  return ::testing::AssertionSuccess();
}

ViewFixture::ViewFixture(QSize size) {
  ensureViewApplication();
  engine_ = std::make_unique<QQmlEngine>();
  prepareEngine(*engine_);
  QObject::connect(engine_.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
    for (const QQmlError& w : warnings) warnings_ << w.toString();
  });
  window_ = std::make_unique<QQuickWindow>();
  window_->setFlags(Qt::Window | Qt::FramelessWindowHint);
  window_->setColor(Qt::white);
  // Equal minimum and maximum sizes keep the window at the requested size, which the reference
  // comparison depends on.
  window_->setMinimumSize(size);
  window_->setMaximumSize(size);
  window_->resize(size);
}

ViewFixture::~ViewFixture() {
  // Items go before the window, and the engine goes last because QML objects need it while they
  // are torn down. Warnings raised during that are still collected, so the check follows all
  // three.
  delete root_;
  window_.reset();
  engine_.reset();
  EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
}

QQuickItem* ViewFixture::load(const QUrl& url, const QVariantMap& properties) {
  QQmlComponent component(engine_.get(), url);
  return show(component, properties);
}

QQuickItem* ViewFixture::loadQml(const QByteArray& qml, const QVariantMap& properties) {
  QQmlComponent component(engine_.get());
  component.setData(qml, QUrl(QStringLiteral("qrc:/vorlane_test/Inline.qml")));
  return show(component, properties);
}

QQuickItem* ViewFixture::show(QQmlComponent& component, const QVariantMap& properties) {
  // Any earlier root is replaced. Clearing the pointer keeps a failed load from leaving a dangling
  // root that the destructor would delete again.
  delete root_;
  root_ = nullptr;
  QObject* object = component.isError() ? nullptr : component.createWithInitialProperties(properties);
  root_ = qobject_cast<QQuickItem*>(object);
  if (root_ == nullptr) {
    // The component may have made an object that is not an item; nothing else owns it, so it is
    // freed here. Deleting null does nothing.
    delete object;
    QStringList errors;
    for (const QQmlError& e : component.errors()) errors << e.toString();
    ADD_FAILURE() << "component did not load as an item: " << errors.join(u'\n').toStdString();
    return nullptr;
  }
  // This sets the visual parent only, so the item is drawn in the window while the fixture remains
  // the one to delete it.
  root_->setParentItem(window_->contentItem());
  root_->setSize(window_->size());
  window_->show();
  if (!QTest::qWaitForWindowExposed(window_.get())) ADD_FAILURE() << "the window was never exposed";
  settle();
  return root_;
}

void ViewFixture::advance(std::chrono::milliseconds by) {
  // The first settle lets animations that were just triggered start before time moves; the second
  // delivers what the last frame queued.
  settle();
  SteppedAnimationDriver::instance().step(by);
  settle();
}

QImage ViewFixture::grab() {
  // Changes still waiting in the event queue are applied first, so the picture includes them.
  settle();
  return window_->grabWindow();
}

}  // namespace vorlane::test
