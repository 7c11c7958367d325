#pragma once

// Running Qt Quick views in tests: a QApplication on X11 with Mesa's software
// OpenGL (one rasteriser thread), the Basic controls style, the basic render
// loop, a stepped animation clock and the project's fonts alone (the
// program's interface families, support/project_fonts.h), so a grab is the
// same on every run and every machine.
// Without a DISPLAY (as scripts/test.sh runs the tests) the first view test
// of a process starts its own Xvfb, so parallel tests never share focus or
// the pointer.

#include <QImage>
#include <QList>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class QQuickItem;

namespace vorlane::test {

// Sets the rendering environment, points the user's configuration, data and
// cache folders at a private temporary folder, and creates the application
// (once, never destroyed).
void ensureViewApplication();
// The same, with a screen of this size when it starts the X server itself.
void ensureViewApplication(QSize screenSize);

// An engine that finds the project's QML modules.
void prepareEngine(QQmlEngine& engine);

// The messages of loading (and, unless it has required properties, making)
// one component; empty when it loads cleanly. Engine warnings count.
QStringList componentProblems(QQmlEngine& engine, const QUrl& url);
QStringList componentProblems(QQmlEngine& engine, const QByteArray& qml);

// How far a grab may stray from its reference: pixels whose channels differ
// by more than `channel` count as different; at most `fraction` of them may.
struct ImageTolerance {
  int channel = 3;
  double fraction = 0.0005;
};

// Compares `image` with the PNG at `referencePath` (relative to tests/, or
// absolute).
// VORLANE_UPDATE_REFERENCES=1 writes the image there instead. On a mismatch
// the grab and a difference map go to <build>/tests/view_failures/.
::testing::AssertionResult matchesReference(const QImage& image, const QString& referencePath,
                                            ImageTolerance tolerance = {});

// One component shown in a fixed-size window, its root item filling it.
class ViewFixture {
 public:
  explicit ViewFixture(QSize size = QSize(640, 400));
  ~ViewFixture();

  QQmlEngine& engine() { return *engine_; }
  QQuickWindow& window() { return *window_; }
  QQuickItem* root() const { return root_; }

  // Loads a component (a file, or QML text) as the window's content and
  // shows the window; fails the test on any load problem.
  QQuickItem* load(const QUrl& url, const QVariantMap& properties = {});
  QQuickItem* loadQml(const QByteArray& qml, const QVariantMap& properties = {});

  // Moves the animation clock (animations never run on their own).
  void advance(std::chrono::milliseconds by);
  // Renders the window now and returns its pixels.
  QImage grab();

 private:
  QQuickItem* show(class QQmlComponent& component, const QVariantMap& properties);

  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
  QQuickItem* root_ = nullptr;
  QStringList warnings_;
};

}  // namespace vorlane::test
