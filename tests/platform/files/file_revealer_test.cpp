// Revealing files: ShowItems to a file manager of the test's own on a private
// session bus, and the folder opened when no file manager owns the name.

#include "platform/files/file_revealer.h"

#include "support/file_manager_stand_in.h"
#include "support/gui_application.h"
#include "support/private_session_bus.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

namespace vorlane {
namespace {

using FileManager = test::FileManagerStandIn;

// Each test needs the Qt application and a private session bus. Without a bus daemon the test is
// skipped rather than failed.
class FileRevealerBus : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureGuiApplication();
    if (test::PrivateSessionBus::address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  }
  // Gives the name up again, so a later test starts with no file manager on the bus.
  void TearDown() override { test::PrivateSessionBus::release(QStringLiteral("file-manager")); }

  // Reveals from a worker, keeping this thread's loop turning.
  static void reveal(FileRevealer& revealer, const QStringList& files) {
    auto done = std::async(std::launch::async, [&] { revealer.reveal(files); });
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      QCoreApplication::processEvents();
  }
};

TEST_F(FileRevealerBus, ShowItemsWhenAFileManagerOwnsTheNameElseTheFolderOpens) {
  std::vector<QUrl> opened;
  std::mutex mutex;
  DesktopFileRevealer revealer({{}, [&](const QUrl& folder) {
                                  // The callback may run on the worker, hence the lock. The checks
                                  // read the list after reveal has returned, when the worker is
                                  // done.
                                  std::lock_guard lock(mutex);
                                  opened.push_back(folder);
                                }});
  // The space, the # and the Chinese characters are there to test the encoding of the addresses.
  const QStringList files = {QStringLiteral("/tmp/任务 一/talk #1.mp4"), QStringLiteral("/tmp/任务 一/b.srt")};

  reveal(revealer, files);
  ASSERT_EQ(opened.size(), 1u) << "nobody owns the name: the first file's folder opens";
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/任务 一")));

  FileManager manager;
  // Taken only after the first reveal, which needs the name to be free.
  ASSERT_TRUE(test::PrivateSessionBus::own(QStringLiteral("file-manager"), QStringLiteral("org.freedesktop.FileManager1"),
                                           QStringLiteral("/org/freedesktop/FileManager1"), &manager));
  reveal(revealer, files);
  reveal(revealer, {});
  EXPECT_EQ(opened.size(), 1u) << "the file manager took the call";
  const std::vector<QStringList> calls = manager.calls();
  ASSERT_EQ(calls.size(), 1u) << "an empty list asks nothing";
  // The # must arrive as %23, or the rest of the name would be read as a fragment.
  EXPECT_EQ(calls[0], (QStringList{QStringLiteral("file:///tmp/%E4%BB%BB%E5%8A%A1%20%E4%B8%80/talk%20%231.mp4"),
                                   QStringLiteral("file:///tmp/%E4%BB%BB%E5%8A%A1%20%E4%B8%80/b.srt")}));
}

}  // namespace
}  // namespace vorlane
