/*
 * Derives scale and opacity from the pressed flag at each read, so one change signal, sent only on
 * a real change, serves all three properties.
 */
#include "appearance/workbench_tab_press.h"

#include "appearance/button_styles.h"

namespace vorlane {

void WorkbenchTabPress::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  Q_EMIT pressedChanged();
}

double WorkbenchTabPress::scale() const { return workbenchTabButtonLook(pressed_).scale; }

double WorkbenchTabPress::opacity() const { return workbenchTabButtonLook(pressed_).opacity; }

}  // namespace vorlane
