#pragma once

#include "core/cancellation_token.h"
#include "core/user_defaults.h"
#include "service/http_client_session.h"
#include "service/worker_tasks.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

// The message centre's sections.
enum class MessageCenterSection { account, announcements };
// "账户通知", "公告活动"; reading is exact.
QString toString(MessageCenterSection section);
std::optional<MessageCenterSection> messageCenterSectionFromString(const QString& raw);
const std::vector<MessageCenterSection>& allMessageCenterSections();

// One notice or activity the service publishes for every user.
struct AppAnnouncement {
  QString id;       // never empty
  QString title;    // never empty
  QString content;  // never empty
  QString actionLabel;               // empty: no action
  std::optional<QUrl> actionURL;     // present exactly with a label; https with a host
  QString startsAt;                  // as the service wrote it
  QString endsAt;
  QString updatedAt;                 // never empty

  // One version of an announcement: a changed updatedAt counts as new.
  QString versionKey() const { return id + QLatin1Char('|') + updatedAt; }

  // Throws AccountClient::ClientError::badResponse.
  static AppAnnouncement fromJSON(const nlohmann::json& object);

  bool operator==(const AppAnnouncement&) const = default;
};

struct AnnouncementFeed {
  std::optional<AppAnnouncement> banner;
  std::vector<AppAnnouncement> announcements;  // in the reply's order

  // The whole feed or badResponse: no entry is skipped.
  static AnnouncementFeed fromJSON(const nlohmann::json& object);

  bool operator==(const AnnouncementFeed&) const = default;
};

class AnnouncementClient {
 public:
  // Blocking; no sign-in needed. Throws what the sender throws, or badResponse.
  static AnnouncementFeed fetch(HTTPClientSession& urlSession = HTTPClientSession::shared(),
                                const std::shared_ptr<CancellationToken>& cancellation = nullptr);
};

// The application's announcements: the list and banner of the last good
// fetch, the read and dismissed marks (kept in the installation's defaults,
// not per account) and the message centre's presentation. Lives on the main
// thread; the fetch runs on a worker.
class AnnouncementController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasBanner READ hasBanner NOTIFY bannerChanged)
  Q_PROPERTY(bool showMessageCenter READ showMessageCenter WRITE setShowMessageCenter NOTIFY showMessageCenterChanged)
  Q_PROPERTY(QString selectedSection READ selectedSectionName NOTIFY selectedSectionChanged)
  Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)

 public:
  // Everything the controller reaches outside itself.
  struct Dependencies {
    // Runs on a worker thread; stops when the token is cancelled (the
    // controller is going).
    std::function<AnnouncementFeed(const std::shared_ptr<CancellationToken>&)> fetch;
    // Opens an action link with the desktop's default handler.
    std::function<void(const QUrl&)> openURL;
    // The end-to-end scenario mode, in which nothing is fetched.
    std::function<bool()> isLocalE2ETestEnvironment;
    UserDefaults* defaults = nullptr;

    // The application's own: the service, the desktop, the standard defaults.
    static Dependencies standard();
  };

  static constexpr const char* dismissedKey = "vorlane.announcement.dismissed-banner-versions";
  static constexpr const char* readKey = "vorlane.announcement.read-versions";
  static constexpr int maxStoredMarks = 500;
  // The shell's foreground refresh period, before its 0–60 s of jitter.
  static constexpr quint64 foregroundPollInterval = 300'000'000'000ULL;  // nanoseconds

  explicit AnnouncementController(Dependencies dependencies = Dependencies::standard(), QObject* parent = nullptr);
  // Cancels a fetch still running on its worker and waits for it only
  // briefly.
  ~AnnouncementController() override;

  const std::optional<AppAnnouncement>& banner() const { return banner_; }
  bool hasBanner() const { return banner_.has_value(); }
  const std::vector<AppAnnouncement>& announcements() const { return announcements_; }
  bool showMessageCenter() const { return showMessageCenter_; }
  void setShowMessageCenter(bool show);
  MessageCenterSection selectedSection() const { return selectedSection_; }
  QString selectedSectionName() const { return toString(selectedSection_); }
  bool isRefreshing() const { return isRefreshing_; }

  // Announcements of the list whose version is not marked read.
  int unreadCount() const;

  // Fetches and publishes; a failure keeps the last good state and is not
  // reported. While one runs, another call returns at once (its future is
  // already finished) and sends nothing. The future ends when it is done.
  QFuture<void> refresh();

  void markRead(const AppAnnouncement& announcement);
  Q_INVOKABLE void markAllRead();
  Q_INVOKABLE void dismissBanner();
  // Marks it read and opens its action link, if it has one.
  void open(const AppAnnouncement& announcement);
  // Shows the message centre on the section and refreshes without waiting.
  void openMessageCenter(MessageCenterSection section);

 Q_SIGNALS:
  void bannerChanged();
  void announcementsChanged();
  void showMessageCenterChanged();
  void selectedSectionChanged();
  void unreadCountChanged();

 private:
  QStringList storedMarks(const char* key) const;
  void saveMarks(const char* key, const QStringList& added);
  void setBanner(std::optional<AppAnnouncement> banner);
  void apply(const AnnouncementFeed& feed);

  Dependencies dependencies_;
  std::optional<AppAnnouncement> banner_;
  std::vector<AppAnnouncement> announcements_;
  bool showMessageCenter_ = false;
  MessageCenterSection selectedSection_ = MessageCenterSection::account;
  bool isRefreshing_ = false;
  WorkerTasks fetches_;
};

}  // namespace vorlane
