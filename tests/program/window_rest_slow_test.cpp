// A window left alone comes to rest: nothing on the sign-in screen or the
// empty workspace keeps drawing once nobody touches it (a focused field's
// cursor stops blinking after a while), and the next key brings the blink
// back. Frames are read from Qt's own render-loop timing log.

#include "support/program/program_under_test.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::button;
using test::ProgramUnderTest;

class WindowRest : public ::testing::Test {
 protected:
  static ProgramUnderTest::Options options() {
    ProgramUnderTest::Options options;
    options.environment = {{QStringLiteral("QT_LOGGING_RULES"),
                            QStringLiteral("vorlane.app.info=true;qt.scenegraph.time.renderloop=true")}};
    return options;
  }

  int frames() { return int(program_.errors().toLower().count("frame rendered")); }

  // Waits until the window has drawn nothing for `quiet` (a blinking cursor
  // draws twice a second), at most `limit`.
  bool comesToRest(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    QElapsedTimer sinceLastFrame;
    sinceLastFrame.start();
    int seen = frames();
    return program_.waitUntil(
        [&] {
          const int now = frames();
          if (now != seen) {
            seen = now;
            sinceLastFrame.restart();
          }
          return sinceLastFrame.elapsed() >= quiet.count();
        },
        limit);
  }

  ProgramUnderTest program_{options()};
};

TEST_F(WindowRest, TheSignInScreenAndTheEmptyWorkspaceStopDrawingWhenLeftAlone) {
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.waitFor(button("登录"))) << program_.notFound("the sign-in screen").message();
  EXPECT_TRUE(comesToRest(3s, 40s)) << "the sign-in screen kept drawing: " << frames() << " frames";

  // A key in the focused field wakes the cursor: it blinks again.
  const int before = frames();
  program_.input().type("a");
  EXPECT_TRUE(program_.waitUntil([&] { return frames() >= before + 4; }, 10s))
      << "the cursor did not blink after a key: " << frames() - before << " frames";

  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.waitFor(button("生成字幕"), 20s)) << program_.notFound("the workspace").message();
  EXPECT_TRUE(comesToRest(3s, 40s)) << "the empty workspace kept drawing: " << frames() << " frames";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().right(4000).toStdString();
}

}  // namespace
}  // namespace vorlane
