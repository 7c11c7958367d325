// The program's menus, sheets and task centre driven through the window: the
// help and legal sheets, the feedback form sent to the service, the theme
// kept in the settings, the message centre, the settings window in front of
// the workspace, a task renamed, a new one made, a task shown in the file
// manager, moved to the trash, restored and deleted in the task centre, the
// announcement banner and the notification toast, the message centre's
// refresh, older page, mark-read and retry, the trash emptied, and the
// update sheet in each of its states, a download cancelled and a failed
// mandatory one retried.

#include "support/file_manager_stand_in.h"
#include "support/private_session_bus.h"
#include "support/program/program_under_test.h"
#include "support/program/stalled_host.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::FakeService;
using test::named;
using test::ProgramUnderTest;

// Asks for an update check through the application menu. A click on the bar
// right after a menu closed may only take the bar out of its menu mode.
::testing::AssertionResult checkForUpdates(ProgramUnderTest& program) {
  const auto title = program.waitFor(named("Vorlane", AccessibleRole::menuBar));
  if (!title) return program.notFound("the Vorlane menu");
  for (int attempt = 0; attempt < 3; ++attempt) {
    program.input().click(program.tree().extents(*title).center());
    if (program.waitFor(named("检查更新…", AccessibleRole::menuItem), 2s)) break;
  }
  return program.click(named("检查更新…", AccessibleRole::menuItem));
}

// An update offer as the service sends it, for an archive at `address`.
nlohmann::json updateOffer(const QString& address, bool mandatory) {
  return {{"updateAvailable", true},
          {"version", "99.0.0"},
          {"build", 99999999},
          {"downloadURL", address.toStdString()},
          {"sha256", std::string(64, 'a')},
          {"sizeBytes", 52428800},
          {"mandatory", mandatory},
          {"releaseNotes", "更快的识别。"}};
}

class WindowMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(program_.signIn());
  }

  ::testing::AssertionResult choose(const QString& menu, const QStringList& path) {
    return program_.chooseFromMenu(menu, path);
  }

  QJsonObject settings() {
    QFile file(program_.home("config/Vorlane/Vorlane.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}}, {}}};
};

TEST_F(WindowMenus, OpenTheSupportSheetsSendFeedbackAndKeepTheTheme) {
  program_.service().script("/v1/feedback", FakeService::Reply::json(200, {{"ticketNo", "FB-20261228"}}));

  // The legal sheets from the help menu close by "完成" and by their close button.
  ASSERT_TRUE(choose("帮助", {"隐私政策"}));
  ASSERT_TRUE(program_.waitFor(button("查看公开网页"))) << program_.notFound("the privacy sheet").message();
  ASSERT_TRUE(program_.clickButton("完成"));
  ASSERT_TRUE(program_.gone(button("查看公开网页")));
  ASSERT_TRUE(choose("帮助", {"用户协议"}));
  ASSERT_TRUE(program_.clickButton("关闭"));
  ASSERT_TRUE(program_.gone(button("查看公开网页")));

  // F1 opens the help sheet, whose "提交反馈" hands over to the feedback form.
  program_.input().key("F1");
  ASSERT_TRUE(program_.waitFor(button("打开帮助网页"))) << program_.notFound("the help sheet").message();
  ASSERT_TRUE(program_.clickButton("提交反馈"));
  ASSERT_TRUE(program_.gone(button("打开帮助网页")));
  ASSERT_TRUE(program_.clickButton("产品建议"));
  ASSERT_TRUE(program_.typeInto(named("问题描述"), "Please keep the export folder between tasks."));
  ASSERT_TRUE(program_.clickButton("提交反馈"));
  ASSERT_TRUE(program_.waitUntil([&] { return !program_.service().requests("/v1/feedback").empty(); }, 10s));
  const auto sent = program_.service().requests("/v1/feedback").front().json();
  EXPECT_EQ(sent.value("category", ""), "suggestion");
  EXPECT_EQ(sent.value("description", ""), "Please keep the export folder between tasks.");
  EXPECT_EQ(sent.value("contact", ""), "user@example.com");
  EXPECT_EQ(program_.service().requests("/v1/feedback").front().header("Authorization").value_or("").left(7), "Bearer ");
  // Sent: the form gives way to the confirmation, which "完成" closes.
  ASSERT_TRUE(program_.gone(named("问题描述")));
  ASSERT_TRUE(program_.clickButton("完成"));
  ASSERT_TRUE(program_.gone(button("完成")));

  // The theme chosen in the view menu is in force and kept in the settings.
  ASSERT_TRUE(choose("显示", {"界面主题", "墨绿色"}));
  EXPECT_TRUE(program_.waitUntil([&] { return settings().value("uiSkin").toString() == "forest"; }, 10s))
      << QJsonDocument(settings()).toJson().toStdString();

  // The message centre from the help menu, closed by its close button.
  ASSERT_TRUE(choose("帮助", {"消息中心…"}));
  ASSERT_TRUE(program_.clickButton("关闭消息中心"));
  ASSERT_TRUE(program_.gone(button("关闭消息中心")));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowMenus, PreferencesOpenInFrontByTheMenuAndTheShortcut) {
  // The settings window's title as the window manager shows it.
  const QString kSettingsTitle = "偏好设置 — Vorlane";
  // A click on a swatch reaches the settings window only when it lies in front.
  const auto chooseSkin = [&](const QString& swatch) -> ::testing::AssertionResult {
    AccessibleTree::Query frame = named("偏好设置", AccessibleRole::frame);
    const auto window = program_.waitFor(frame);
    if (!window) return program_.notFound("the settings window");
    const auto inFront = [&] {
      const QStringList stacked = program_.input().windowsFrontToBack();
      return !stacked.isEmpty() && stacked.front() == kSettingsTitle;
    };
    if (!program_.waitUntil(inFront, 10s))
      return ::testing::AssertionFailure() << "the settings window never came in front: "
                                           << program_.input().windowsFrontToBack().join(", ").toStdString();
    // Clicked where it rests: placed by the window manager, or the popover done opening.
    const auto clickResting = [&](const QString& name, std::chrono::milliseconds limit) -> ::testing::AssertionResult {
      const auto button = program_.waitFor(named(name, AccessibleRole::pushButton), limit, window);
      if (!button) return program_.notFound(name + " in the settings window");
      const std::optional<QRect> place = program_.restingPlace(*button);
      if (!place) return ::testing::AssertionFailure() << name.toStdString() << " never came to rest";
      program_.input().click(place->center());
      return ::testing::AssertionSuccess();
    };
    // A click in the instant a window is shown can go before it takes input:
    // the switcher is clicked again while no swatch shows.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (auto clicked = clickResting("选择皮肤", 10s); !clicked) return clicked;
      if (program_.waitFor(named(swatch, AccessibleRole::pushButton), 3s, window)) return clickResting(swatch, 1s);
    }
    return program_.notFound(swatch + " in the settings window");
  };
  // The workspace window fills the screen, so the settings window can only
  // open over it.
  ASSERT_TRUE(program_.input().resizeWindow("Vorlane", QSize(2560, 1600), QPoint(0, 0)));
  ASSERT_TRUE(program_.waitUntil([&] {
    const auto frame = program_.find(named("Vorlane", AccessibleRole::frame));
    return frame && program_.tree().extents(*frame).width() > 2400;
  }, 10s));
  program_.input().key("ctrl+comma");
  ASSERT_TRUE(chooseSkin("墨绿色"));
  EXPECT_TRUE(program_.waitUntil([&] { return settings().value("uiSkin").toString() == "forest"; }, 10s))
      << "the click did not reach the settings window";
  // The shortcut again, with the settings window open, keeps it in front.
  program_.input().key("ctrl+comma");
  ASSERT_TRUE(chooseSkin("灰白玻璃"));
  EXPECT_TRUE(program_.waitUntil([&] { return settings().value("uiSkin").toString() == "business"; }, 10s))
      << "the click did not reach the settings window";
  // Closing only hides it; the menu brings it back in front.
  program_.input().key("alt+F4");
  ASSERT_TRUE(program_.gone(named("偏好设置", AccessibleRole::frame)));
  ASSERT_TRUE(choose("Vorlane", {"偏好设置…"}));
  ASSERT_TRUE(chooseSkin("墨绿色"));
  EXPECT_TRUE(program_.waitUntil([&] { return settings().value("uiSkin").toString() == "forest"; }, 10s))
      << QJsonDocument(settings()).toJson().toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

// The settings window opens centred over the workspace window, wherever
// that stands, and again over it when opened anew after it moved.
TEST_F(WindowMenus, PreferencesOpenOverTheWorkspaceWindow) {
  const auto frameOf = [&](const QString& title) -> std::optional<QRect> {
    const auto node = program_.waitFor(named(title, AccessibleRole::frame));
    if (!node) return std::nullopt;
    return program_.restingPlace(*node);
  };
  for (const QPoint at : {QPoint(40, 60), QPoint(900, 500)}) {
    SCOPED_TRACE(QString("workspace at %1,%2").arg(at.x()).arg(at.y()).toStdString());
    ASSERT_TRUE(program_.input().resizeWindow("Vorlane", QSize(1100, 700), at));
    ASSERT_TRUE(program_.waitUntil([&] {
      const auto frame = program_.find(named("Vorlane", AccessibleRole::frame));
      return frame && (program_.tree().extents(*frame).topLeft() - at).manhattanLength() < 60 &&
             program_.tree().extents(*frame).width() == 1100;
    }, 10s)) << "the window manager did not move the window";
    const std::optional<QRect> workspace = frameOf("Vorlane");
    ASSERT_TRUE(workspace);
    program_.input().key("ctrl+comma");
    const std::optional<QRect> settings = frameOf("偏好设置");
    ASSERT_TRUE(settings) << program_.notFound("the settings window").message();
    // Within a title bar's height of the middle.
    EXPECT_LE(std::abs(settings->center().x() - workspace->center().x()), 30)
        << settings->center().x() << " against " << workspace->center().x();
    EXPECT_LE(std::abs(settings->center().y() - workspace->center().y()), 30)
        << settings->center().y() << " against " << workspace->center().y();
    program_.input().key("alt+F4");
    ASSERT_TRUE(program_.gone(named("偏好设置", AccessibleRole::frame)));
  }
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

// An announcement with a banner and an unread notification, as the service
// sends them: the banner and the toast come, each opens the message centre,
// and each closes by its button. In the centre the notifications are loaded
// again, an older page after them, marked read, and loaded again after a
// failure.
TEST(WindowMessages, TheBannerAndTheToastOpenTheMessageCentreWhichRefreshesPagesMarksReadAndRetries) {
  ProgramUnderTest program;
  const nlohmann::json announcement = {{"id", "a1"},
                                       {"title", "新功能上线"},
                                       {"content", "双语字幕现在可以一键导出。"},
                                       {"startsAt", "2026-01-01T00:00:00Z"},
                                       {"endsAt", "2099-12-31T00:00:00Z"},
                                       {"updatedAt", "2026-12-01T00:00:00Z"},
                                       {"actionLabel", "了解更多"},
                                       {"actionURL", "https://example.com/news/bilingual"}};
  program.service().script("/v1/app/announcements",
                           FakeService::Reply::json(200, {{"announcements", {announcement}}, {"banner", announcement}}));
  // The account's notifications in two pages, newest first, as the service
  // keeps them: what is marked read stays read, and while `failing` every
  // load fails.
  const nlohmann::json note = {{"id", "n1"}, {"kind", "reward"}, {"title", "奖励到账"}, {"content", "感谢反馈，时长已到账。"},
                               {"createdAt", "2026-12-27T10:00:00Z"}, {"silent", false}};
  const nlohmann::json older = {{"id", "n0"}, {"kind", "system"}, {"title", "欢迎使用"}, {"content", "账号已开通。"},
                                {"createdAt", "2026-12-20T09:00:00Z"}, {"silent", true}};
  struct Inbox {
    std::mutex lock;
    std::set<std::string> read;
    bool failing = false;
  };
  const auto inbox = std::make_shared<Inbox>();
  program.service().scriptHandler("/v1/notifications", [inbox, note, older](const FakeService::Recorded& request) {
    const std::lock_guard guard(inbox->lock);
    if (inbox->failing) return FakeService::Reply::json(503, {{"error", "unavailable"}});
    const nlohmann::json body = request.json();
    const bool olderPage = body.value("cursor", "") == "page-2";
    nlohmann::json item = olderPage ? older : note;
    const bool read = inbox->read.count(item["id"].get<std::string>()) > 0;
    if (read) item["readAt"] = "2026-12-28T08:00:00Z";
    nlohmann::json items = nlohmann::json::array();
    if (!read || !body.value("unreadOnly", false)) items.push_back(item);
    const int unread = 2 - int(inbox->read.count("n0") + inbox->read.count("n1"));
    return FakeService::Reply::json(200, {{"items", items}, {"unreadCount", unread}, {"nextCursor", olderPage ? "" : "page-2"}});
  });
  program.service().scriptHandler("/v1/notifications/read", [inbox](const FakeService::Recorded& request) {
    const std::lock_guard guard(inbox->lock);
    for (const auto& id : request.json().value("ids", nlohmann::json::array())) inbox->read.insert(id.get<std::string>());
    return FakeService::Reply::json(200, {{"ok", true}});
  });
  const auto pages = [&](const std::string& cursor) {
    int count = 0;
    for (const auto& request : program.service().requests("/v1/notifications"))
      count += request.json().value("cursor", "") == cursor && !request.json().value("unreadOnly", false) ? 1 : 0;
    return count;
  };
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  ASSERT_TRUE(program.waitFor(button("关闭横幅"), 30s)) << program.notFound("the banner").message();
  const auto toast = program.waitFor(named("奖励到账"), 30s);
  ASSERT_TRUE(toast) << program.notFound("the toast").message();

  // The toast's "查看消息" opens the message centre on the notification.
  const auto view = program.waitFor(button("查看消息"), 5s, toast);
  ASSERT_TRUE(view);
  program.input().click(program.tree().extents(*view).center());
  ASSERT_TRUE(program.waitFor(button("奖励到账"), 10s)) << program.notFound("the notification's row").message();
  ASSERT_TRUE(program.clickButton("关闭消息中心"));
  ASSERT_TRUE(program.gone(named("奖励到账")));
  // So does the banner's; its close button takes it away.
  ASSERT_TRUE(program.clickButton("查看消息"));
  ASSERT_TRUE(program.waitFor(named("新功能上线", AccessibleRole::listItem), 10s))
      << program.notFound("the announcement").message();
  ASSERT_TRUE(program.clickButton("关闭消息中心"));
  // The banner's action opens its page in the desktop's browser.
  ASSERT_TRUE(program.clickButton("了解更多"));
  EXPECT_TRUE(program.waitUntil([&] { return program.openedLinks().contains("https://example.com/news/bilingual"); }, 10s))
      << program.openedLinks().join(' ').toStdString();
  ASSERT_TRUE(program.clickButton("关闭横幅"));
  ASSERT_TRUE(program.gone(button("关闭横幅")));

  // The top bar's button opens the centre on the account's notifications.
  AccessibleTree::Query messages;
  messages.role = AccessibleRole::pushButton;
  messages.nameContains = "消息中心，";
  ASSERT_TRUE(program.click(messages));
  ASSERT_TRUE(program.waitFor(button("奖励到账"), 10s)) << program.notFound("the newest page").message();
  // "刷新消息" loads the newest page again.
  const int newest = pages("");
  ASSERT_TRUE(program.clickButton("刷新消息"));
  EXPECT_TRUE(program.waitUntil([&] { return pages("") > newest; }, 10s)) << "the refresh asked for nothing";
  // "加载更早通知" asks for the page after it, whose notification joins the list.
  ASSERT_TRUE(program.clickButton("加载更早通知")) << program.notFound("the load-more button").message();
  EXPECT_TRUE(program.waitUntil([&] { return pages("page-2") >= 1; }, 10s)) << "the older page was not asked for";
  ASSERT_TRUE(program.waitFor(button("欢迎使用"), 10s)) << program.notFound("the older notification").message();
  EXPECT_TRUE(program.gone(button("加载更早通知"))) << "the last page still offers more";
  // "标记本页已读" sends the unread ones of the loaded list; the badges go.
  // The tabs read as buttons through Qt's bridge, their badge in the name.
  ASSERT_TRUE(program.waitFor(button("账户通知 2"), 10s)) << program.notFound("the unread badge").message();
  ASSERT_TRUE(program.clickButton("标记本页已读"));
  ASSERT_TRUE(program.waitUntil([&] { return !program.service().requests("/v1/notifications/read").empty(); }, 10s))
      << "nothing was marked read";
  QStringList marked;
  for (const auto& id : program.service().requests("/v1/notifications/read").front().json().value("ids", nlohmann::json::array()))
    marked << QString::fromStdString(id.get<std::string>());
  marked.sort();
  EXPECT_EQ(marked, QStringList({"n0", "n1"}));
  EXPECT_TRUE(program.waitFor(button("账户通知"), 10s)) << program.notFound("the tab without a badge").message();
  // A failed load shows its reason with "重试", which loads again.
  {
    const std::lock_guard guard(inbox->lock);
    inbox->failing = true;
  }
  ASSERT_TRUE(program.clickButton("刷新消息"));
  ASSERT_TRUE(program.waitFor(button("重试"), 20s)) << program.notFound("the error line").message();
  {
    const std::lock_guard guard(inbox->lock);
    inbox->failing = false;
  }
  const int beforeRetry = pages("");
  ASSERT_TRUE(program.clickButton("重试"));
  EXPECT_TRUE(program.gone(button("重试"))) << "the error line stayed";
  EXPECT_GT(pages(""), beforeRetry);
  EXPECT_TRUE(program.waitFor(button("奖励到账"), 10s)) << program.notFound("the reloaded list").message();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

// The update sheet in each state a check can lead to: an offer found by the
// check at launch (shown over the sign-in screen; once put away, the top
// bar's badge opens it again and "忽略当前版本" remembers the build), an
// offer whose download fails, and no newer version.
TEST(WindowUpdates, TheSheetShowsAnOfferAFailedDownloadAndNoNewerVersion) {
  ProgramUnderTest program;
  const nlohmann::json offer = {{"updateAvailable", true},
                                {"version", "99.0.0"},
                                {"build", 99999999},
                                // Nothing listens there: the download fails at once.
                                {"downloadURL", "https://127.0.0.1:9/vorlane-99.0.0.tar.gz"},
                                {"sha256", std::string(64, 'a')},
                                {"sizeBytes", 52428800},
                                {"mandatory", false},
                                {"releaseNotes", "更快的识别。"}};
  program.service().script("/v1/app/update-check", FakeService::Reply::json(200, offer));
  ASSERT_TRUE(program.start());
  AccessibleTree::Query sheet;
  sheet.role = AccessibleRole::alert;
  sheet.name = "发现新版本";
  ASSERT_TRUE(program.waitFor(sheet, 60s)) << program.notFound("the offer at launch").message();
  program.input().key("Escape");
  ASSERT_TRUE(program.gone(sheet));
  ASSERT_TRUE(program.signIn());
  ASSERT_TRUE(program.clickButton("有新版本可用，打开更新")) << program.notFound("the update badge").message();
  ASSERT_TRUE(program.waitFor(sheet)) << program.notFound("the offer").message();
  ASSERT_TRUE(program.clickButton("忽略当前版本"));
  ASSERT_TRUE(program.gone(sheet));
  const auto ignored = [&] {
    QFile file(program.home("config/Vorlane/Vorlane.json"));
    const QJsonObject settings = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    // Kept per service address, as the program spells it.
    for (auto it = settings.begin(); it != settings.end(); ++it)
      if (it.key().startsWith("vorl.update.ignored-build.") && it.key().contains("127.0.0.1")) return it.value().toInteger();
    return qint64(0);
  };
  EXPECT_TRUE(program.waitUntil([&] { return ignored() == 99999999; }, 10s)) << "the skipped build is remembered";

  const auto checkNow = [&] { return checkForUpdates(program); };
  // Asked for, the offer shows again; its download fails with the reason.
  ASSERT_TRUE(checkNow());
  ASSERT_TRUE(program.waitFor(sheet)) << program.notFound("the offer asked for").message();
  ASSERT_TRUE(program.clickButton("下载并安装"));
  sheet.name = "更新未完成";
  ASSERT_TRUE(program.waitFor(sheet, 60s)) << program.notFound("the failed download").message();
  ASSERT_TRUE(program.clickButton("好的"));
  ASSERT_TRUE(program.gone(sheet));

  program.service().script("/v1/app/update-check", FakeService::Reply::json(200, {{"updateAvailable", false}}));
  ASSERT_TRUE(checkNow());
  sheet.name = "已经是最新版本";
  ASSERT_TRUE(program.waitFor(sheet)) << program.notFound("the up-to-date sheet").message();
  ASSERT_TRUE(program.clickButton("好的"));
  ASSERT_TRUE(program.gone(sheet));
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

// A download whose server stalls is cancelled from the sheet, which offers
// the update again; a mandatory update whose download fails offers "重试",
// which starts the download again.
TEST(WindowUpdates, ADownloadIsCancelledAndAFailedMandatoryDownloadIsRetried) {
  ProgramUnderTest program;
  // The optional update's archive host stalls; the mandatory one's hangs up
  // on the first download and stalls the next.
  test::StalledHost stalling;
  test::StalledHost hangingUpOnce(1);
  ASSERT_TRUE(stalling.listening() && hangingUpOnce.listening());
  program.service().script("/v1/app/update-check",
                           FakeService::Reply::json(200, updateOffer(stalling.httpsAddress("/vorlane-99.zip"), false)));
  ASSERT_TRUE(program.start());
  AccessibleTree::Query sheet;
  sheet.role = AccessibleRole::alert;
  sheet.name = "发现新版本";
  ASSERT_TRUE(program.waitFor(sheet, 60s)) << program.notFound("the offer at launch").message();
  ASSERT_TRUE(program.clickButton("下载并安装"));
  ASSERT_TRUE(program.waitFor(button("取消下载"), 20s)) << program.notFound("the download under way").message();
  ASSERT_TRUE(program.waitUntil([&] { return stalling.connections() == 1; }, 10s)) << "the download never reached its host";
  ASSERT_TRUE(program.clickButton("取消下载"));
  // Back to the offer, and the download's connection is given up.
  ASSERT_TRUE(program.waitFor(button("下载并安装"), 10s)) << program.notFound("the offer again").message();
  EXPECT_TRUE(program.find(sheet));
  EXPECT_TRUE(program.find(button("忽略当前版本")));
  EXPECT_TRUE(program.waitUntil([&] { return stalling.abandoned() == 1; }, 10s)) << "the download went on";
  program.input().key("Escape");
  ASSERT_TRUE(program.gone(sheet));
  ASSERT_TRUE(program.signIn());

  program.service().script("/v1/app/update-check",
                           FakeService::Reply::json(200, updateOffer(hangingUpOnce.httpsAddress("/vorlane-99.zip"), true)));
  ASSERT_TRUE(checkForUpdates(program));
  sheet.name = "需要更新才能继续使用";
  ASSERT_TRUE(program.waitFor(sheet, 30s)) << program.notFound("the mandatory offer").message();
  EXPECT_TRUE(program.find(button("退出应用")));
  ASSERT_TRUE(program.clickButton("下载并安装"));
  sheet.name = "更新未完成";
  ASSERT_TRUE(program.waitFor(sheet, 60s)) << program.notFound("the failed download").message();
  EXPECT_TRUE(program.find(button("退出应用")));
  // Escape does not put a mandatory update away.
  program.input().key("Escape");
  ASSERT_TRUE(program.waitFor(sheet, 2s));
  ASSERT_TRUE(program.clickButton("重试"));
  ASSERT_TRUE(program.waitFor(button("取消下载"), 20s)) << program.notFound("the download started again").message();
  EXPECT_TRUE(program.waitUntil([&] { return hangingUpOnce.connections() == 2; }, 10s))
      << "the retried download never reached its host";
  EXPECT_TRUE(program.find(button("退出应用")));
  ASSERT_TRUE(program.clickButton("取消下载"));
  sheet.name = "需要更新才能继续使用";
  ASSERT_TRUE(program.waitFor(sheet, 10s)) << program.notFound("the mandatory offer again").message();
  EXPECT_TRUE(program.waitFor(button("下载并安装"), 5s));
  EXPECT_TRUE(program.find(button("退出应用")));
  EXPECT_TRUE(program.waitUntil([&] { return hangingUpOnce.abandoned() == 1; }, 10s)) << "the download went on";
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

TEST_F(WindowMenus, EmptyingTheTrashDeletesItsTasksForGood) {
  // Two tasks, each from a subtitle file.
  for (const QString name : {"first", "second"}) {
    QFile file(program_.files(name + ".srt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:01,000 --> 00:00:02,500\n第一句\n\n2\n00:00:03,000 --> 00:00:04,000\n第二句\n\n");
    file.close();
    if (name == "second") program_.input().key("ctrl+n");
    ASSERT_TRUE(program_.clickButton("已有字幕"));
    ASSERT_TRUE(program_.answerFileDialog(file.fileName()));
    ASSERT_TRUE(program_.waitFor(button("导出"), 60s)) << program_.notFound("the result screen of " + name).message();
    if (program_.waitFor(button("知道了"), 3s)) ASSERT_TRUE(program_.clickButton("知道了"));
  }
  const auto trashed = [&] {
    int count = 0;
    for (const auto& task : program_.savedTasks()) count += task.toObject().contains("deletedAt") ? 1 : 0;
    return count;
  };

  // Both are moved to the trash together, after asking.
  ASSERT_TRUE(program_.clickButton("任务中心"));
  ASSERT_TRUE(program_.clickButton("选择"));
  ASSERT_TRUE(program_.clickButton("全选"));
  ASSERT_TRUE(program_.clickButton("删除"));
  ASSERT_TRUE(program_.answerAlert("移入废纸篓？", "移入废纸篓"));
  ASSERT_TRUE(program_.clickButton("废纸篓 2")) << program_.notFound("the trash with both tasks").message();
  ASSERT_TRUE(program_.waitUntil([&] { return trashed() == 2; }, 20s)) << "the trashed tasks are not saved";

  // Emptied, after asking: the trash is empty and the tasks are gone from the file.
  ASSERT_TRUE(program_.clickButton("清空废纸篓"));
  ASSERT_TRUE(program_.answerAlert("清空废纸篓？", "永久删除"));
  ASSERT_TRUE(program_.gone(named("清空废纸篓？", AccessibleRole::alert)));
  // The trash face shows its empty state, with the way back to the list.
  ASSERT_TRUE(program_.waitUntil([&] { return program_.findAllTopToBottom(button("返回任务中心")).size() == 2; }, 10s))
      << "no empty state beside the header's back button";
  const auto ways = program_.findAllTopToBottom(button("返回任务中心"));
  program_.input().click(program_.tree().extents(ways.back()).center());
  EXPECT_TRUE(program_.waitFor(button("废纸篓 0"), 10s)) << program_.notFound("the empty trash's chip").message();
  EXPECT_TRUE(program_.waitUntil([&] { return trashed() == 0; }, 10s)) << "the file still lists the trashed tasks";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QJsonArray tasks = program_.savedTasks();
  for (const auto& task : tasks) {
    const QString name = task.toObject()["projectName"].toString();
    EXPECT_FALSE(name.contains("first") || name.contains("second")) << name.toStdString() << " is still saved";
    EXPECT_FALSE(task.toObject().contains("deletedAt")) << name.toStdString() << " is still in the trash";
  }
}

TEST_F(WindowMenus, RenamesTrashesAndRestoresATaskInTheTaskCentre) {
  const QString media = program_.makeCodedMedia("talk", 3.0, false);
  ASSERT_TRUE(program_.recognise(media));

  // A click on the title renames in place.
  ASSERT_TRUE(program_.clickButton("任务中心"));
  ASSERT_TRUE(program_.clickButton("talk"));
  const auto field = program_.waitFor(named("任务名称", AccessibleRole::text));
  ASSERT_TRUE(field) << program_.notFound("the rename field").message();
  program_.input().key("ctrl+a");
  program_.input().type("weekly");
  program_.input().key("Return");
  ASSERT_TRUE(program_.waitFor(button("任务 1，weekly"))) << program_.notFound("the renamed tab").message();

  // "新建任务" closes the task centre on a new, empty task, the current one.
  ASSERT_TRUE(program_.clickButton("任务中心"));
  AccessibleTree::Query sheet;
  sheet.role = AccessibleRole::dialog;
  const auto taskCentre = program_.waitFor(sheet);
  ASSERT_TRUE(taskCentre) << program_.notFound("the task centre").message();
  // The sheet's own button, not the top bar's "+" of the same name behind it.
  const auto newTask = program_.waitFor(button("新建任务"), 5s, taskCentre);
  ASSERT_TRUE(newTask) << program_.notFound("the task centre's 新建任务").message();
  program_.input().click(program_.tree().extents(*newTask).center());
  EXPECT_TRUE(program_.gone(button("关闭任务中心")));
  EXPECT_TRUE(program_.waitFor(button("生成字幕"))) << program_.notFound("the import screen").message();
  EXPECT_TRUE(program_.gone(button("导出")));
  const auto currentTask = [&] {
    const QJsonObject workspace = program_.savedWorkspace();
    for (const auto& task : workspace["sessions"].toArray())
      if (task.toObject()["id"] == workspace["selectedID"]) return task.toObject();
    return QJsonObject();
  };
  EXPECT_TRUE(program_.waitUntil([&] {
    const QJsonObject task = currentTask();
    return !task.isEmpty() && !task["media"].isObject() && task["cachedWords"].toArray().isEmpty();
  }, 10s)) << QJsonDocument(program_.savedWorkspace()).toJson().toStdString();
  EXPECT_TRUE(program_.find(button("任务 1，weekly"))) << "the recognised task keeps its tab";
  ASSERT_TRUE(program_.clickButton("任务 1，weekly"));
  ASSERT_TRUE(program_.waitFor(button("导出"))) << program_.notFound("the recognised task again").message();
  ASSERT_TRUE(program_.clickButton("任务中心"));

  // The row's menu shows the task's recording in the desktop's file manager.
  test::FileManagerStandIn fileManager;
  ASSERT_TRUE(test::PrivateSessionBus::own("file-manager", test::FileManagerStandIn::service,
                                           test::FileManagerStandIn::path, &fileManager));
  ASSERT_TRUE(program_.clickButton("任务操作"));
  ASSERT_TRUE(program_.click(named("在文件管理器中显示媒体", AccessibleRole::menuItem)));
  ASSERT_TRUE(program_.waitUntil([&] { return !fileManager.calls().empty(); }, 10s)) << "no ShowItems call";
  EXPECT_EQ(fileManager.calls().front(), QStringList({QUrl::fromLocalFile(media).toString(QUrl::FullyEncoded)}));
  test::PrivateSessionBus::release("file-manager");

  // The row's menu moves it to the trash after asking; the trash restores it.
  ASSERT_TRUE(program_.clickButton("任务操作"));
  ASSERT_TRUE(program_.click(named("移至废纸篓", AccessibleRole::menuItem)));
  ASSERT_TRUE(program_.clickButton("移至废纸篓"));
  ASSERT_TRUE(program_.gone(button("任务 1，weekly"))) << program_.dump().toStdString();
  ASSERT_TRUE(program_.clickButton("废纸篓 1"));
  ASSERT_TRUE(program_.clickButton("恢复"));
  // Restoring opens the task again and closes the task centre.
  ASSERT_TRUE(program_.waitFor(button("任务 1，weekly"))) << program_.notFound("the restored tab").message();
  EXPECT_TRUE(program_.gone(button("关闭任务中心")));
  EXPECT_TRUE(program_.waitFor(button("导出")));

  // Deleted for good from the trash, after asking: the task is gone.
  ASSERT_TRUE(program_.clickButton("任务中心"));
  ASSERT_TRUE(program_.clickButton("任务操作"));
  ASSERT_TRUE(program_.click(named("移至废纸篓", AccessibleRole::menuItem)));
  ASSERT_TRUE(program_.clickButton("移至废纸篓"));
  ASSERT_TRUE(program_.clickButton("废纸篓 1"));
  ASSERT_TRUE(program_.clickButton("永久删除"));
  ASSERT_TRUE(program_.answerAlert("永久删除这个任务？", "永久删除"));
  ASSERT_TRUE(program_.gone(named("永久删除这个任务？", AccessibleRole::alert)));
  EXPECT_TRUE(program_.gone(button("废纸篓 1")));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  // Only the blank task the workspace keeps is saved.
  EXPECT_TRUE(program_.savedTask()["cachedWords"].toArray().isEmpty()) << "the deleted task came back";
}

}  // namespace
}  // namespace vorlane
