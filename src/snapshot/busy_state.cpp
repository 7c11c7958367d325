#include "snapshot/busy_state.h"

namespace vorlane {

BusyState& BusyState::shared() {
  static BusyState instance;
  return instance;
}

}  // namespace vorlane
