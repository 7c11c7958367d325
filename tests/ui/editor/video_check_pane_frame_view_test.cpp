// The video check pane over a real frame of a generated clip, through the
// real media backend (in a process of its own: the media stack keeps state
// across players).

#include "ui/workbench/workbench_test_support.h"

#include "support/media_fixtures.h"
#include "support/view/view_test.h"
#include "ui/timeline/qt_media_backend.h"

#include <QQuickItem>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::line;

namespace {

// workbench is a required property, so the root can't be created unless the caller passes it as an
// initial property, as the test does.
const QByteArray kPane = R"(
import QtQuick
import Vorlane.Editor
Item {
    id: root
    required property QtObject workbench
    VideoCheckPaneView { anchors.fill: parent; workbench: root.workbench }
}
)";

class VideoCheckPaneFrame : public test::WorkbenchTest {
 protected:
  // Qt's video output item, by its type.
  static QQuickItem* videoOutput(QQuickItem* under) {
    // Depth-first search that returns the first match, or null when no item below has such a class
    // name. Comparing the name avoids needing Qt's private header for the type.
    for (QQuickItem* child : under->childItems()) {
      if (QByteArray(child->metaObject()->className()).contains("VideoOutput")) return child;
      if (QQuickItem* found = videoOutput(child)) return found;
    }
    return nullptr;
  }
};

TEST_F(VideoCheckPaneFrame, OverARealVideoFrame) {
  const QString clip = test::makeFrameCounterVideo(folder_.filePath(u"counter.mp4"_s), 12, 3);
  session().setMediaURL(clip);
  session().mediaInfo = MediaProbe::Info(3, 12, 1920, 1080);
  session().setItems({line(u"视频核对的字幕"_s, 0.5, 3)});
  QtMediaBackend backend;  // silent
  // The view is built here, not with open(), to give it the real backend. The test therefore calls
  // appeared() and disappeared() itself, and backend is declared first so that it is destroyed
  // after the view.
  ChineseSubtitleReviewView workbench(session(), ChineseSubtitleReviewView::Presentation::sheet,
                                      WorkbenchServices{&scheduler_, &beeper_, &backend});
  workbench.appeared();
  workbench.selectOnly(workbench.drafts()[0].id());
  test::ViewFixture fixture(QSize(480, 270));
  QQuickItem* root = fixture.loadQml(kPane, {{u"workbench"_s, QVariant::fromValue(&workbench)}});

  // Frame 12 (1.0 s) shown, paused.
  bool sought = false;
  workbench.audioPlayer()->seek(1.0, [&](bool) { sought = true; });
  // qWaitFor handles Qt's events, while tasks on the fixture's scheduler are run by hand, so each
  // poll does both. It gives up after 20 s.
  const auto waitFor = [&](auto condition) {
    return QTest::qWaitFor(
        [&] {
          scheduler_.runUntilIdle();
          return condition();
        },
        20000);
  };
  ASSERT_TRUE(waitFor([&] { return sought; }));
  QQuickItem* output = videoOutput(root);
  ASSERT_NE(output, nullptr);
  auto* sink = qvariant_cast<QVideoSink*>(output->property("videoSink"));
  ASSERT_NE(sink, nullptr);
  // A finished seek doesn't mean that the frame has arrived. Start times are in microseconds; at
  // 12 frames a second neighbours are about 83,000 apart, so a tolerance of 40,000 accepts frame
  // 12 alone.
  ASSERT_TRUE(waitFor([&] {
    const QVideoFrame frame = sink->videoFrame();
    return frame.isValid() && std::abs(frame.startTime() - 1'000'000) < 40'000 &&
           workbench.audioPlayer()->duration() > 0;
  }));
  // A few rounds let the new frame pass through queued tasks, Qt events and rendering before the
  // picture is taken.
  for (int i = 0; i < 3; ++i) {
    scheduler_.runUntilIdle();
    QCoreApplication::processEvents();
    fixture.advance(16ms);
  }
  EXPECT_TRUE(test::matchesReference(fixture.grab(), u"ui/editor/references/video_check_pane_frame.png"_s,
                                     {.channel = 6, .fraction = 0.002}));
  workbench.disappeared();
}

}  // namespace
