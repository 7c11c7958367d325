#pragma once

namespace vorlane::test {

// A QGuiApplication on the offscreen platform (fonts and painting need one; no
// display is needed), created once and never destroyed: tearing it down from
// an exit handler crashes. It draws with the project's fonts alone and the
// program's interface families (support/project_fonts.h).
void ensureGuiApplication();

}  // namespace vorlane::test
