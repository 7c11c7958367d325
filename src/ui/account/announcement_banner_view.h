#pragma once

// The announcement strip across the top of the window while the controller
// names a banner: its texts, whether it has an action, and the three
// actions. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class AnnouncementController;

class AnnouncementBannerView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the window content")
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString content READ content NOTIFY changed)
  Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
  Q_PROPERTY(bool hasAction READ hasAction NOTIFY changed)
  // The bottom rule's opacity over the body ink: 0.18 forest, 0.12 otherwise.
  Q_PROPERTY(double ruleOpacity READ ruleOpacity NOTIFY changed)

 public:
  static constexpr int height = 42;

  explicit AnnouncementBannerView(AnnouncementController* controller, QObject* parent = nullptr);

  bool shown() const;
  QString title() const;
  QString content() const;
  QString actionLabel() const;
  bool hasAction() const;
  double ruleOpacity() const;

  // The action button: marks it read and opens its https address.
  Q_INVOKABLE void openAction();
  // "查看消息": the message centre on the announcements; the strip stays.
  Q_INVOKABLE void viewMessages();
  // The close button: this version never comes back as a banner.
  Q_INVOKABLE void dismiss();

 Q_SIGNALS:
  void changed();

 private:
  QPointer<AnnouncementController> controller_;
};

}  // namespace vorlane
