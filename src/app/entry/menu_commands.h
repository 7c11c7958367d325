#pragma once

// The workspace window's menu commands. Most post a request that the view
// owning the matter answers (a beep when it does not fit the current
// task); the update check, the theme and the message centre call their
// controller. The menu holds no state of its own. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class AnnouncementController;
class SkinController;
class UpdateController;

class MenuCommands : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // The stored skin's raw value ("mint", "business", "forest").
  Q_PROPERTY(QString skin READ skin NOTIFY skinChanged)

 public:
  MenuCommands(SkinController& skins, UpdateController* updates, AnnouncementController* announcements,
               QObject* parent = nullptr);

  QString skin() const;

  Q_INVOKABLE void newParallelTask();
  Q_INVOKABLE void browse();
  Q_INVOKABLE void exportCurrentTask();
  Q_INVOKABLE void revealExports();
  Q_INVOKABLE void checkForUpdates();
  Q_INVOKABLE void accountCenter();
  // The application menu's preferences item: asks for the settings window.
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void chooseSkin(const QString& raw);
  Q_INVOKABLE void enterFloatingMode();
  Q_INVOKABLE void messageCenter();
  // "privacy", "terms", "help" or "feedback".
  Q_INVOKABLE void supportSheet(const QString& raw);

 Q_SIGNALS:
  void skinChanged();
  void settingsRequested();

 private:
  SkinController& skins_;
  QPointer<UpdateController> updates_;
  QPointer<AnnouncementController> announcements_;
};

}  // namespace vorlane
