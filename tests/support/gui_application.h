#pragma once

namespace vorlane::test {

// A QGuiApplication on the offscreen platform (fonts and painting need one; no
// display is needed), created once and never destroyed: tearing it down from
// an exit handler crashes.
void ensureGuiApplication();

}  // namespace vorlane::test
