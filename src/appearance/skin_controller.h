#pragma once

#include "appearance/app_skin.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class Scheduler;
class UserDefaults;

// The observable holder of the chosen skin; it keeps AppSkin::current equal
// to its stored skin and stores every effective change under "uiSkin".
// Main thread only. The program has one, `shared()`; tests make their own.
class SkinController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("SkinController.shared is the one controller")
  // Pickers bind to the raw value ("business", "forest", "mint").
  Q_PROPERTY(QString skin READ skinRawValue WRITE setSkinRawValue NOTIFY skinChanged)

 public:
  // Reads "uiSkin" (only "forest" and "business" are kept; everything else,
  // "mint" included, becomes business), puts it in force and writes the
  // resolved value back at once.
  SkinController(UserDefaults& defaults, Scheduler& scheduler, QObject* parent = nullptr);

  // Created on first access (thread-safe) over the standard user defaults
  // and the main-loop scheduler; kept for the life of the process.
  static SkinController& shared();

  AppSkin storedSkin() const { return storedSkin_; }
  AppSkin skin() const { return storedSkin_; }
  // The same skin changes and writes nothing. Another skin: objectWillChange,
  // then the skin in force changes, then skinChanged; "uiSkin" is written at
  // the scheduler's next turn.
  void setSkin(AppSkin skin);

  QString skinRawValue() const { return storedSkin_.rawValue(); }
  // Unknown raw values are ignored.
  void setSkinRawValue(const QString& raw);

 Q_SIGNALS:
  // Sent before the skin changes (observers schedule their redraw).
  void objectWillChange();
  // Sent once the new skin is in force (bindings read the new colours).
  void skinChanged();

 private:
  UserDefaults& defaults_;
  Scheduler& scheduler_;
  AppSkin storedSkin_;
};

}  // namespace vorlane
