#include "appearance/skin_controller.h"

#include "core/scheduler.h"
#include "core/user_defaults.h"

#include <QCoreApplication>

namespace vorlane {
namespace {

const QString kSkinKey = QStringLiteral("uiSkin");

AppSkin resolveStored(const QString& raw) {
  if (raw == AppSkin(AppSkin::forest).rawValue()) return AppSkin::forest;
  return AppSkin::business;
}

}  // namespace

SkinController::SkinController(UserDefaults& defaults, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      scheduler_(scheduler),
      storedSkin_(resolveStored(defaults.string(kSkinKey).value_or(QString()))) {
  AppSkin::current();  // the one-time read happens before it is overwritten
  AppSkin::setCurrent(storedSkin_);
  // The stored choice written back as read: nothing of the user's.
  defaults_.set(kSkinKey, storedSkin_.rawValue(), SaveFailures::Changes::programs);
}

SkinController& SkinController::shared() {
  static SkinController* controller = [] {
    auto* made = new SkinController(UserDefaults::standard(), Scheduler::main());
    // Whichever thread asks first, the controller lives on the main thread.
    if (QCoreApplication* app = QCoreApplication::instance()) made->moveToThread(app->thread());
    return made;
  }();
  return *controller;
}

void SkinController::setSkin(AppSkin skin) {
  if (skin == storedSkin_) return;
  Q_EMIT objectWillChange();
  AppSkin::setCurrent(skin);
  storedSkin_ = skin;
  Q_EMIT skinChanged();
  UserDefaults* defaults = &defaults_;
  const QString raw = skin.rawValue();
  scheduler_.nextTurn([defaults, raw] { defaults->set(kSkinKey, raw); }, this);
}

void SkinController::setSkinRawValue(const QString& raw) {
  if (auto skin = AppSkin::fromString(raw)) setSkin(*skin);
}

}  // namespace vorlane
