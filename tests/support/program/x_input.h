#pragma once

// Real input on an X server through its XTest extension: the pointer moves,
// buttons and keys go down and up as a user's would, to whatever window the
// server routes them to.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vorlane::test {

class XInput {
 public:
  // Opens the display (DISPLAY when empty); check connected().
  explicit XInput(const QString& display = {});
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  bool connected() const;

  void moveTo(QPoint at);
  void click(QPoint at, int button = 1);
  void click(const QRect& box, int button = 1) { click(box.center(), button); }
  void doubleClick(QPoint at);
  // Turns the mouse wheel at the point: positive clicks scroll down (or,
  // `horizontal`, right, as a tilting wheel or a touchpad's sideways swipe
  // does), with `modifiers` ("ctrl", "alt", "shift", joined by '+') held.
  void wheel(QPoint at, int clicks, const QString& modifiers = {}, bool horizontal = false);
  // Presses at `from`, moves there in `steps` steps and releases; with
  // `modifiers` ("ctrl", "alt", "shift", joined by '+') held throughout.
  void drag(QPoint from, QPoint to, int steps = 12, const QString& modifiers = {});
  // The parts of a drag, for a test that looks at the window while the
  // button is still down: the press, the pointer led to a point in `steps`
  // steps, the release.
  void press(QPoint at);
  void glide(QPoint from, QPoint to, int steps = 12);
  void release();
  // A key or chord by X key names joined by '+': "ctrl+e", "Return",
  // "Escape", "ctrl+shift+z", "F1".
  void key(const QString& chord);
  // Types printable ASCII text key by key.
  void type(const QString& text);
  // Resizes the top-level window of this title as a user's drag of its
  // corner does (and moves it, when given a place), through the window
  // manager; false when there is no such window.
  bool resizeWindow(const QString& title, QSize size, std::optional<QPoint> at = std::nullopt);
  // Closes the top-level window of this title as its title bar's close
  // button does, through the window manager; false when there is no such window.
  bool closeWindow(const QString& title);
  // The titles of the top-level windows as the window manager stacks them,
  // the one in front first.
  QStringList windowsFrontToBack();
  // Waits until the server has handled everything sent.
  void sync();
  // A window manager manages the screen (it owns the WM_S0 selection).
  bool hasWindowManager() const;

 private:
  void button(int number, bool down);
  void keyName(const QString& name, bool down);
  void character(QChar c);
  // The managed top-level window of this title; 0 when there is none.
  unsigned long topLevelWindow(const QString& title);
  // Sends a request of the window-manager protocol about the window.
  void askWindowManager(unsigned long window, const char* message, const long (&data)[5]);

  struct Display;
  std::unique_ptr<Display> display_;
};

}  // namespace vorlane::test
