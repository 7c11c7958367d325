/*
 * Turns clicks, drags, chords and text into single XTest events, and window requests into messages
 * to the window manager. Pointer, button and key events are each followed by a sync with the
 * server and a short pause, so the program under test meets them one at a time and in order.
 * Windows are found by exact title in the lists the window manager keeps on the root window. All
 * of it shares one display connection; when that failed to open, input calls do nothing and window
 * lookups find nothing.
 */
#include "support/program/x_input.h"

#include <QStringList>
#include <QThread>

#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vorlane::test {

// Keeps Xlib's headers and macros out of x_input.h. Inside XInput the plain name Display means
// this struct, so Xlib's own type is written ::Display.
struct XInput::Display {
  ::Display* handle = nullptr;
};

namespace {

// Long enough for a toolkit to see a press and a release as separate events.
void pause(int ms = 15) { QThread::msleep(static_cast<unsigned long>(ms)); }

// Aliases match in any case; other names go to Xlib as they stand, where case counts ("Return",
// "F1").
KeySym keysymOf(const QString& name) {
  static const std::pair<const char*, const char*> aliases[] = {
      {"ctrl", "Control_L"}, {"control", "Control_L"}, {"alt", "Alt_L"}, {"shift", "Shift_L"},
      {"enter", "Return"},   {"esc", "Escape"},        {"del", "Delete"}, {"space", "space"}};
  const QByteArray lowered = name.toLower().toLatin1();
  for (const auto& [alias, real] : aliases)
    if (lowered == alias) return XStringToKeysym(real);
  return XStringToKeysym(name.toLatin1().constData());
}

}  // namespace

XInput::XInput(const QString& display) : display_(std::make_unique<Display>()) {
  display_->handle = XOpenDisplay(display.isEmpty() ? nullptr : display.toLatin1().constData());
}

XInput::~XInput() {
  if (display_->handle != nullptr) XCloseDisplay(display_->handle);
}

bool XInput::connected() const {
  int event = 0, error = 0, major = 0, minor = 0;
  return display_->handle != nullptr && XTestQueryExtension(display_->handle, &event, &error, &major, &minor);
}

bool XInput::hasWindowManager() const {
  if (display_->handle == nullptr) return false;
  return XGetSelectionOwner(display_->handle, XInternAtom(display_->handle, "WM_S0", False)) != None;
}

void XInput::sync() {
  if (display_->handle != nullptr) XSync(display_->handle, False);
}

void XInput::moveTo(QPoint at) {
  if (display_->handle == nullptr) return;
  // Screen -1 is the one the pointer is on; CurrentTime as the delay sends the event at once.
  XTestFakeMotionEvent(display_->handle, -1, at.x(), at.y(), CurrentTime);
  sync();
  pause();
}

void XInput::button(int number, bool down) {
  if (display_->handle == nullptr) return;
  XTestFakeButtonEvent(display_->handle, static_cast<unsigned>(number), down ? True : False, CurrentTime);
  sync();
  pause();
}

void XInput::click(QPoint at, int number) {
  moveTo(at);
  button(number, true);
  button(number, false);
}

// The pointer stays put between the clicks, and the pauses put the two presses only some 30 ms
// apart, so a toolkit can join them into a double click.
void XInput::doubleClick(QPoint at) {
  moveTo(at);
  for (int i = 0; i < 2; ++i) {
    button(1, true);
    button(1, false);
  }
}

void XInput::wheel(QPoint at, int clicks, const QString& modifiers, bool horizontal) {
  moveTo(at);
  const QStringList held = modifiers.isEmpty() ? QStringList() : modifiers.split(QLatin1Char('+'));
  for (const QString& name : held) keyName(name, true);
  // X's wheel buttons: 4 up, 5 down, 6 left, 7 right.
  const int number = horizontal ? (clicks > 0 ? 7 : 6) : (clicks > 0 ? 5 : 4);
  // The sign chose the button, the size gives the turns: -3 presses and releases button 4 three
  // times, and 0 only moves the pointer and taps the modifiers.
  for (int i = 0; i < std::abs(clicks); ++i) {
    button(number, true);
    button(number, false);
  }
  for (auto name = held.crbegin(); name != held.crend(); ++name) keyName(*name, false);
}

void XInput::drag(QPoint from, QPoint to, int steps, const QString& modifiers) {
  const QStringList held = modifiers.isEmpty() ? QStringList() : modifiers.split(QLatin1Char('+'));
  for (const QString& name : held) keyName(name, true);
  press(from);
  glide(from, to, steps);
  release();
  // Modifiers go up after the button, in reverse order, so the drop still happens with them held.
  for (auto name = held.crbegin(); name != held.crend(); ++name) keyName(*name, false);
}

void XInput::press(QPoint at) {
  moveTo(at);
  button(1, true);
}

void XInput::glide(QPoint from, QPoint to, int steps) {
  // Zero or fewer steps become one jump, which also keeps the division below from dividing by
  // zero.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // Multiplied before it is divided, so rounding does not add up: from x 0 to 100 in 12 steps
    // the first point is 8 and the last exactly 100. The count starts at 1 because the pointer is
    // expected to be at `from` already.
    const QPoint at = from + (to - from) * i / steps;
    if (display_->handle != nullptr) XTestFakeMotionEvent(display_->handle, -1, at.x(), at.y(), CurrentTime);
    sync();
    pause(20);
  }
}

void XInput::release() { button(1, false); }

// Finds the physical key for the name and does not add Shift: "E" and "e" press the same key, so a
// chord that needs Shift must name it.
void XInput::keyName(const QString& name, bool down) {
  if (display_->handle == nullptr) return;
  const KeyCode code = XKeysymToKeycode(display_->handle, keysymOf(name));
  // The keyboard layout has no such key. Press and release are skipped alike, so nothing stays
  // down.
  if (code == 0) return;
  XTestFakeKeyEvent(display_->handle, code, down ? True : False, CurrentTime);
  sync();
  pause();
}

void XInput::key(const QString& chord) {
  const QStringList names = chord.split(QLatin1Char('+'));
  for (const QString& name : names) keyName(name, true);
  // Released in reverse: "ctrl+shift+z" lets go of z, then Shift, then Control.
  for (auto name = names.crbegin(); name != names.crend(); ++name) keyName(*name, false);
}

// Characters outside printable ASCII are dropped without a sign, line breaks included;
// key("Return") sends those.
void XInput::character(QChar c) {
  if (display_->handle == nullptr || c.unicode() < 0x20 || c.unicode() > 0x7e) return;
  // Latin-1 key symbols equal their code points.
  const KeySym symbol = c.unicode();
  const KeyCode code = XKeysymToKeycode(display_->handle, symbol);
  if (code == 0) return;
  // Compares with what the key gives unshifted in the first layout: the key for 'A' gives 'a', so
  // Shift is held; the key for '1' gives '1', so it is not.
  const bool shifted = XkbKeycodeToKeysym(display_->handle, code, 0, 0) != symbol;
  if (shifted) keyName(QStringLiteral("Shift_L"), true);
  XTestFakeKeyEvent(display_->handle, code, True, CurrentTime);
  XTestFakeKeyEvent(display_->handle, code, False, CurrentTime);
  sync();
  pause(8);
  if (shifted) keyName(QStringLiteral("Shift_L"), false);
}

namespace {

// The top-level windows the window manager lists under `list`, in its order.
std::vector<Window> clientWindows(::Display* display, const char* list) {
  std::vector<Window> windows;
  if (display == nullptr) return windows;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, list, False), 0, 1024, False,
                         XA_WINDOW, &type, &format, &count, &remaining, &data) != Success || data == nullptr)
    return windows;
  // Xlib hands 32-bit properties back as an array of longs, the size of Window, so the cast fits.
  // The list is copied because Xlib owns the buffer until XFree().
  const auto* listed = reinterpret_cast<const Window*>(data);
  windows.assign(listed, listed + count);
  XFree(data);
  return windows;
}

// Empty when the window has no UTF-8 _NET_WM_NAME. The length is asked for in four-byte units, so
// up to 4096 bytes are read, while `length` comes back in bytes.
QString windowTitle(::Display* display, Window window) {
  const Atom wmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long length = 0, remaining = 0;
  unsigned char* name = nullptr;
  QString title;
  if (XGetWindowProperty(display, window, wmName, 0, 1024, False, utf8, &type, &format, &length, &remaining, &name) ==
          Success && name != nullptr) {
    title = QString::fromUtf8(reinterpret_cast<const char*>(name), int(length));
    XFree(name);
  }
  return title;
}

}  // namespace

unsigned long XInput::topLevelWindow(const QString& title) {
  // When several windows share the title, the first one listed wins.
  for (const Window window : clientWindows(display_->handle, "_NET_CLIENT_LIST"))
    if (windowTitle(display_->handle, window) == title) return window;
  return 0;
}

QStringList XInput::windowsFrontToBack() {
  QStringList titles;
  const std::vector<Window> stacking = clientWindows(display_->handle, "_NET_CLIENT_LIST_STACKING");
  // The window manager lists the stack from the bottom up, so it is walked backwards.
  for (auto window = stacking.rbegin(); window != stacking.rend(); ++window)
    titles << windowTitle(display_->handle, *window);
  return titles;
}

// Needs an open display; the callers have just found a window through it, which proves that.
void XInput::askWindowManager(unsigned long window, const char* message, const long (&data)[5]) {
  ::Display* display = display_->handle;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, message, False);
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  // Sent to the root window with the substructure masks, since that is where a window manager
  // listens for requests about its clients.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  sync();
}

bool XInput::resizeWindow(const QString& title, QSize size, std::optional<QPoint> at) {
  const unsigned long window = topLevelWindow(title);
  if (window == 0) return false;
  // Gravity from the window, width and height (and the place) given, asked
  // for by the user.
  const long flags = (1L << 10) | (1L << 11) | (2L << 12) | (at ? (1L << 8) | (1L << 9) : 0L);
  // Without a place, x and y go out as 0, but their two flag bits are unset, so the window manager
  // leaves the position alone.
  askWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                   {flags, at ? at->x() : 0, at ? at->y() : 0, size.width(), size.height()});
  // True means the request was sent, not that the window has its new size; a test must wait for
  // that itself.
  return true;
}

bool XInput::closeWindow(const QString& title) {
  const unsigned long window = topLevelWindow(title);
  if (window == 0) return false;
  // Now, asked for by the user (a click on the title bar's close button).
  askWindowManager(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2, 0, 0, 0});
  // The window may still be open here: the program can take its time or ask the user first.
  return true;
}

void XInput::type(const QString& text) {
  for (QChar c : text) character(c);
}

}  // namespace vorlane::test
