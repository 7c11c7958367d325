#pragma once

// The message centre's state over the two controllers: the selected
// section and its refresh, the tab badges, the rows of both lists with their
// date lines, the expanded notification rows and the account section's
// state (error, loading, empty). All operations go to the controllers.
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class AnnouncementController;
class UserNotificationController;

class MessageCenterView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the window content")
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString selectedSection READ selectedSection NOTIFY changed)
  Q_PROPERTY(QStringList sections READ sections CONSTANT)
  Q_PROPERTY(QString accountBadge READ accountBadge NOTIFY changed)
  Q_PROPERTY(QString announcementsBadge READ announcementsBadge NOTIFY changed)
  // [{id, title, content, date, actionLabel, hasAction}]
  Q_PROPERTY(QVariantList announcements READ announcements NOTIFY changed)
  // [{id, title, content, date, unread, expanded}]
  Q_PROPERTY(QVariantList notifications READ notifications NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(QString unreadLine READ unreadLine NOTIFY changed)
  // "list", "loading" or "empty".
  Q_PROPERTY(QString accountState READ accountState NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString loadMoreTitle READ loadMoreTitle NOTIFY changed)

 public:
  MessageCenterView(AnnouncementController* announcements, UserNotificationController* notifications,
                    QObject* parent = nullptr);
  ~MessageCenterView() override;

  // No badge below 1, the count below 100, "99+" from 100.
  static QString badgeText(int count);
  // A whole-second internet date-time as "yyyy年M月d日 HH:mm" local time;
  // anything else (fractions included) unchanged.
  static QString announcementDateText(const QString& text);
  // With or without fractions, "yyyy-MM-dd HH:mm" local time and the zone's
  // abbreviation; anything else unchanged.
  static QString notificationDateText(const QString& text);

  bool shown() const;
  QString selectedSection() const;
  QStringList sections() const;
  QString accountBadge() const;
  QString announcementsBadge() const;
  QVariantList announcements() const;
  QVariantList notifications() const;
  QString errorMessage() const;
  QString unreadLine() const;
  QString accountState() const;
  QString emptyText() const;
  bool hasMore() const;
  bool isLoading() const;
  QString loadMoreTitle() const;
  const QSet<QString>& expandedIDs() const { return expandedIDs_; }

  // A tab: its section; the announcements tab marks them all read at once.
  Q_INVOKABLE void selectSection(const QString& section);
  // The header's refresh button (and each change of section while shown).
  Q_INVOKABLE void refreshSelected();
  Q_INVOKABLE void close();
  // A notification row: expanding marks it read, collapsing marks nothing.
  Q_INVOKABLE void toggleRow(const QString& id);
  // "标记本页已读": every loaded unread one, even when there is none.
  Q_INVOKABLE void markPageRead();
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void openAnnouncement(const QString& id);

 Q_SIGNALS:
  void changed();

 private:
  void shownChanged();

  QPointer<AnnouncementController> announcements_;
  QPointer<UserNotificationController> notifications_;
  QSet<QString> expandedIDs_;
  bool wasShown_ = false;
};

}  // namespace vorlane
