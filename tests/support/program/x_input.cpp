#include "support/program/x_input.h"

#include <QStringList>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vorlane::test {

struct XInput::Display {
  ::Display* handle = nullptr;
};

namespace {

// Long enough for a toolkit to see a press and a release as separate events.
void pause(int ms = 15) { QThread::msleep(static_cast<unsigned long>(ms)); }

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

void XInput::sync() {
  if (display_->handle != nullptr) XSync(display_->handle, False);
}

void XInput::moveTo(QPoint at) {
  if (display_->handle == nullptr) return;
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

void XInput::doubleClick(QPoint at) {
  moveTo(at);
  for (int i = 0; i < 2; ++i) {
    button(1, true);
    button(1, false);
  }
}

void XInput::drag(QPoint from, QPoint to, int steps, const QString& modifiers) {
  const QStringList held = modifiers.isEmpty() ? QStringList() : modifiers.split(QLatin1Char('+'));
  for (const QString& name : held) keyName(name, true);
  moveTo(from);
  button(1, true);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    const QPoint at = from + (to - from) * i / steps;
    if (display_->handle != nullptr) XTestFakeMotionEvent(display_->handle, -1, at.x(), at.y(), CurrentTime);
    sync();
    pause(20);
  }
  button(1, false);
  for (auto name = held.crbegin(); name != held.crend(); ++name) keyName(*name, false);
}

void XInput::keyName(const QString& name, bool down) {
  if (display_->handle == nullptr) return;
  const KeyCode code = XKeysymToKeycode(display_->handle, keysymOf(name));
  if (code == 0) return;
  XTestFakeKeyEvent(display_->handle, code, down ? True : False, CurrentTime);
  sync();
  pause();
}

void XInput::key(const QString& chord) {
  const QStringList names = chord.split(QLatin1Char('+'));
  for (const QString& name : names) keyName(name, true);
  for (auto name = names.crbegin(); name != names.crend(); ++name) keyName(*name, false);
}

void XInput::character(QChar c) {
  if (display_->handle == nullptr || c.unicode() < 0x20 || c.unicode() > 0x7e) return;
  // Latin-1 key symbols equal their code points.
  const KeySym symbol = c.unicode();
  const KeyCode code = XKeysymToKeycode(display_->handle, symbol);
  if (code == 0) return;
  const bool shifted = XkbKeycodeToKeysym(display_->handle, code, 0, 0) != symbol;
  if (shifted) keyName(QStringLiteral("Shift_L"), true);
  XTestFakeKeyEvent(display_->handle, code, True, CurrentTime);
  XTestFakeKeyEvent(display_->handle, code, False, CurrentTime);
  sync();
  pause(8);
  if (shifted) keyName(QStringLiteral("Shift_L"), false);
}

void XInput::type(const QString& text) {
  for (QChar c : text) character(c);
}

}  // namespace vorlane::test
