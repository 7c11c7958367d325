/*
 * Turns the announcement service's JSON reply into checked values and keeps the user's view of
 * them: list, banner, unread count and message centre. refresh() runs the fetch on a worker; its
 * result comes back to the controller, where apply() stores the list, chooses the banner and emits
 * the change signals. Read and dismissed marks live in the user defaults as version keys, and
 * unreadCount() is worked out from them on every call. Parsing is all or nothing, so a malformed
 * reply throws before any controller state is touched.
 */
#include "service/announcement_controller.h"

#include "core/e2e_environment.h"
#include "core/updater_version.h"
#include "service/account_client.h"
#include "service/reply_reading.h"

#include <QDesktopServices>
#include <QPromise>
#include <QSet>

#include <nlohmann/json.hpp>

namespace vorlane {
namespace {

using nlohmann::json;
using ClientError = AccountClient::ClientError;

// Adds the emptiness rule to the shared reader: with mayBeEmpty false, "" is refused with
// badResponse; with true it passes through for the caller to interpret.
QString requiredString(const json& object, const char* key, bool mayBeEmpty) {
  QString text = reply_reading::requiredString(object, key);
  if (!mayBeEmpty && text.isEmpty()) throw ClientError::badResponse();
  return text;
}

}  // namespace

// The text doubles as the selectedSection property's value and as the key
// messageCenterSectionFromString compares with, so rewording it changes what that lookup accepts.
QString toString(MessageCenterSection section) {
  switch (section) {
    case MessageCenterSection::account:
      return QStringLiteral("账户通知");
    case MessageCenterSection::announcements:
      return QStringLiteral("公告活动");
  }
  // Reached only by a value outside the enumerators; it gives a null string.
  return {};
}

// Searches by toString, so both directions share one table of names. The enumerator's own
// spelling, "account", matches nothing and gives nullopt.
std::optional<MessageCenterSection> messageCenterSectionFromString(const QString& raw) {
  for (MessageCenterSection section : allMessageCenterSections()) {
    if (toString(section) == raw) return section;
  }
  return std::nullopt;
}

// Built once, on the first call, and valid by reference from then on. A new section must be listed
// here too, or messageCenterSectionFromString will not find it.
const std::vector<MessageCenterSection>& allMessageCenterSections() {
  static const std::vector<MessageCenterSection> all{MessageCenterSection::account,
                                                     MessageCenterSection::announcements};
  return all;
}

AppAnnouncement AppAnnouncement::fromJSON(const json& object) {
  if (!object.is_object()) throw ClientError::badResponse();
  AppAnnouncement a;
  a.id = requiredString(object, "id", false);
  a.title = requiredString(object, "title", false);
  a.content = requiredString(object, "content", false);
  a.actionLabel = requiredString(object, "actionLabel", true);
  const QString link = requiredString(object, "actionURL", true);
  a.startsAt = requiredString(object, "startsAt", true);
  a.endsAt = requiredString(object, "endsAt", true);
  a.updatedAt = requiredString(object, "updatedAt", false);
  // Label and link come together or not at all. An empty label with a link throws here; a label
  // with an empty link throws below, since an empty QUrl is not valid.
  if (a.actionLabel.isEmpty()) {
    if (!link.isEmpty()) throw ClientError::badResponse();
  } else {
    // Only a secure link to a named host is ever opened.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
      throw ClientError::badResponse();
    }
    a.actionURL = url;
  }
  return a;
}

AnnouncementFeed AnnouncementFeed::fromJSON(const json& object) {
  if (!object.is_object()) throw ClientError::badResponse();
  const auto list = object.find("announcements");
  if (list == object.end() || !list->is_array()) throw ClientError::badResponse();
  AnnouncementFeed feed;
  feed.announcements.reserve(list->size());
  // One bad entry throws out of the loop and discards the whole feed; an empty array is accepted
  // and gives an empty list.
  for (const json& entry : *list) feed.announcements.push_back(AppAnnouncement::fromJSON(entry));
  const auto banner = object.find("banner");
  // A missing banner and an explicit null both mean none; any other value that is not an object is
  // refused.
  if (banner != object.end() && !banner->is_null()) {
    if (!banner->is_object()) throw ClientError::badResponse();
    feed.banner = AppAnnouncement::fromJSON(*banner);
  }
  return feed;
}

AnnouncementFeed AnnouncementClient::fetch(HTTPClientSession& urlSession,
                                           const std::shared_ptr<CancellationToken>& cancellation) {
  const json body = {{"platform", "macos"}, {"build", Updater::currentBuild()}};
  return AnnouncementFeed::fromJSON(AccountClient::postJSON(QStringLiteral("/v1/app/announcements"), body, std::nullopt,
                                                            std::nullopt, urlSession, cancellation));
}

AnnouncementController::Dependencies AnnouncementController::Dependencies::standard() {
  Dependencies d;
  d.fetch = [](const std::shared_ptr<CancellationToken>& cancellation) {
    return AnnouncementClient::fetch(HTTPClientSession::shared(), cancellation);
  };
  d.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  d.isLocalE2ETestEnvironment = [] { return vorlane::isLocalE2ETestEnvironment(); };
  d.defaults = &UserDefaults::standard();
  return d;
}

AnnouncementController::AnnouncementController(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)) {
  // storedMarks and saveMarks dereference this pointer unchecked, so a null one is replaced before
  // either can run.
  if (dependencies_.defaults == nullptr) dependencies_.defaults = &UserDefaults::standard();
}

// fetches_ cancels a fetch still running and waits for it only briefly.
AnnouncementController::~AnnouncementController() = default;

void AnnouncementController::setShowMessageCenter(bool show) {
  if (showMessageCenter_ == show) return;
  showMessageCenter_ = show;
  Q_EMIT showMessageCenterChanged();
}

// Entries are counted, not distinct keys: two list entries with the same id and updatedAt, both
// unread, count as 2.
int AnnouncementController::unreadCount() const {
  const QStringList read = storedMarks(readKey);
  const QSet<QString> readSet(read.begin(), read.end());
  int count = 0;
  for (const AppAnnouncement& a : announcements_) {
    if (!readSet.contains(a.versionKey())) ++count;
  }
  return count;
}

QStringList AnnouncementController::storedMarks(const char* key) const {
  // Another kind of value under the key reads as no marks.
  return dependencies_.defaults->stringArray(QString::fromLatin1(key)).value_or(QStringList());
}

// Merges into what is stored instead of replacing it; the set drops repeats. With 499 marks stored
// and 3 new ones, 502 are gathered and 500 written.
void AnnouncementController::saveMarks(const char* key, const QStringList& added) {
  const QStringList stored = storedMarks(key);
  QSet<QString> marks(stored.begin(), stored.end());
  for (const QString& mark : added) marks.insert(mark);
  QStringList list(marks.begin(), marks.end());
  // Which entries go is left open; the set's order decides.
  if (list.size() > maxStoredMarks) list.resize(maxStoredMarks);
  // What was shown and read: shown again at worst.
  dependencies_.defaults->set(QString::fromLatin1(key), list, SaveFailures::Changes::programs);
}

void AnnouncementController::markRead(const AppAnnouncement& announcement) {
  saveMarks(readKey, {announcement.versionKey()});
  Q_EMIT unreadCountChanged();
}

void AnnouncementController::markAllRead() {
  QStringList keys;
  keys.reserve(static_cast<qsizetype>(announcements_.size()));
  for (const AppAnnouncement& a : announcements_) keys.push_back(a.versionKey());
  saveMarks(readKey, keys);
  Q_EMIT unreadCountChanged();
}

void AnnouncementController::dismissBanner() {
  if (!banner_) return;
  // A copy, because banner_ is reset below and markRead emits a signal in between. The dismissed
  // mark is stored before the banner goes, so a later apply() of the same version finds it and
  // keeps the banner hidden.
  const AppAnnouncement dismissed = *banner_;
  saveMarks(dismissedKey, {dismissed.versionKey()});
  markRead(dismissed);
  setBanner(std::nullopt);
}

void AnnouncementController::open(const AppAnnouncement& announcement) {
  markRead(announcement);
  if (announcement.actionURL && dependencies_.openURL) dependencies_.openURL(*announcement.actionURL);
}

// The section is set before the centre is shown, so listeners to showMessageCenterChanged already
// read the new one. markAllRead covers the list held now; entries the queued refresh brings are
// marked by apply() if the centre is still open on announcements.
void AnnouncementController::openMessageCenter(MessageCenterSection section) {
  if (selectedSection_ != section) {
    selectedSection_ = section;
    Q_EMIT selectedSectionChanged();
  }
  setShowMessageCenter(true);
  if (section == MessageCenterSection::announcements) markAllRead();
  QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void AnnouncementController::setBanner(std::optional<AppAnnouncement> banner) {
  if (banner_ == banner) return;
  banner_ = std::move(banner);
  Q_EMIT bannerChanged();
}

// The new list must be in place before markAllRead, which takes its keys from announcements_.
void AnnouncementController::apply(const AnnouncementFeed& feed) {
  if (announcements_ != feed.announcements) {
    announcements_ = feed.announcements;
    Q_EMIT announcementsChanged();
  }
  if (showMessageCenter_ && selectedSection_ == MessageCenterSection::announcements) markAllRead();
  const QStringList dismissed = storedMarks(dismissedKey);
  // Dismissal holds for one version: with "7|a" dismissed, a banner with id 7 and updatedAt "b"
  // has the key "7|b" and is shown again.
  if (feed.banner && !dismissed.contains(feed.banner->versionKey())) {
    setBanner(feed.banner);
  } else {
    setBanner(std::nullopt);
  }
  Q_EMIT unreadCountChanged();
}

QFuture<void> AnnouncementController::refresh() {
  // The flag admits one fetch at a time, so every path that ends a refresh has to clear it, or all
  // later calls would return here.
  if (isRefreshing_) return QtFuture::makeReadyFuture();
  isRefreshing_ = true;
  if (dependencies_.isLocalE2ETestEnvironment && dependencies_.isLocalE2ETestEnvironment()) {
    isRefreshing_ = false;
    return QtFuture::makeReadyFuture();
  }
  // Copied so that the worker's lambda holds its own function and never reaches into the
  // controller.
  const auto fetch = dependencies_.fetch;
  const QFuture<std::optional<AnnouncementFeed>> fetching =
      fetches_.run([fetch](const std::shared_ptr<CancellationToken>& token) -> std::optional<AnnouncementFeed> {
        try {
          return fetch(token);
        } catch (...) {
          // Swallowed: the last good state stays until the next poll.
          return std::nullopt;
        }
      });
  // Ends when the feed is published, or (cancelled) when the controller goes first.
  auto published = std::make_shared<QPromise<void>>();
  published->start();
  whenFinished(this, fetching, [this, published](const QFuture<std::optional<AnnouncementFeed>>& done) {
    // A failed fetch arrives as nullopt: apply() is skipped, yet the flag is cleared and the
    // future finishes normally, so callers cannot tell failure from success by it.
    if (const std::optional<AnnouncementFeed>& feed = done.result()) apply(*feed);
    // Cleared before finish(), so code that runs on the future's completion can start another
    // refresh at once.
    isRefreshing_ = false;
    published->finish();
  });
  return published->future();
}

}  // namespace vorlane
