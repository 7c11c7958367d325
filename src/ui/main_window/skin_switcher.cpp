/*
 * Keeps the hover and open state of the skin pill and turns the offered skins into maps that QML
 * can draw. Pointer changes set flags, and a pointer leaving schedules a delayed check of those
 * flags, which is what closes the pill. The chosen skin lives in the controller, whose change
 * signal makes QML read the swatches again.
 */
#include "ui/main_window/skin_switcher.h"

#include "appearance/skin_controller.h"

#include <QVariantMap>

namespace vorlane {

const std::vector<SkinSwitcher::Swatch>& SkinSwitcher::offered() {
  static const std::vector<Swatch> swatches{
      {AppSkin::business, QColor::fromRgbF(0.78f, 0.81f, 0.87f), QColor::fromRgbF(0.2f, 0.28f, 0.4f),
       QStringLiteral("灰白玻璃")},
      {AppSkin::forest, QColor::fromRgbF(0.055f, 0.2f, 0.14f), QColor::fromRgbF(0.76f, 0.93f, 0.85f),
       QStringLiteral("墨绿色")},
  };
  return swatches;
}

SkinSwitcher::SkinSwitcher(SkinController* skins, Scheduler* scheduler, QObject* parent)
    : QObject(parent), skins_(skins != nullptr ? skins : &SkinController::shared()),
      scheduler_(scheduler != nullptr ? *scheduler : Scheduler::main()) {
  connect(skins_, &SkinController::skinChanged, this, &SkinSwitcher::selectionChanged);
}

QVariantList SkinSwitcher::swatches() const {
  QVariantList out;
  // The controller is held weakly; once it is gone, the current skin is asked for directly.
  const AppSkin current = skins_ != nullptr ? skins_->skin() : AppSkin::current();
  for (const Swatch& swatch : offered()) {
    const bool selected = swatch.skin == current;
    out.append(QVariantMap{{QStringLiteral("skin"), swatch.skin.rawValue()},
                           {QStringLiteral("fill"), swatch.fill},
                           {QStringLiteral("ring"), swatch.ring},
                           {QStringLiteral("selected"), selected},
                           {QStringLiteral("ringWidth"), ringWidth(selected)},
                           {QStringLiteral("ringOpacity"), ringOpacity(selected)},
                           {QStringLiteral("accessibleName"), swatch.accessibleName}});
  }
  return out;
}

void SkinSwitcher::setHovering(bool on) {
  if (on == hovering_) return;
  hovering_ = on;
  Q_EMIT stateChanged();
  if (!on) scheduleOptionsClose();
}

void SkinSwitcher::setHoveringOptions(bool on) {
  if (on == hoveringOptions_) return;
  hoveringOptions_ = on;
  // Clearing this too means a later setHovering(false) finds nothing changed and schedules no
  // second close.
  if (!on) hovering_ = false;
  Q_EMIT stateChanged();
  if (!on) scheduleOptionsClose();
}

void SkinSwitcher::setShowsOptions(bool on) {
  if (on == showsOptions_) return;
  showsOptions_ = on;
  // A closed pill can't hold the pointer, and a flag left set would keep the next opening from
  // closing by itself.
  if (!on) hoveringOptions_ = false;
  Q_EMIT stateChanged();
}

void SkinSwitcher::toggle() { setShowsOptions(!showsOptions_); }

void SkinSwitcher::select(AppSkin skin) {
  if (skins_ != nullptr) skins_->setSkin(skin);
  hoveringOptions_ = false;
  setShowsOptions(false);
  // setShowsOptions() stays silent when the pill is already closed, so this emit reports the
  // cleared flag in that case too.
  Q_EMIT stateChanged();
}

void SkinSwitcher::selectNamed(const QString& skin) {
  if (const std::optional<AppSkin> chosen = AppSkin::fromString(skin)) select(*chosen);
}

void SkinSwitcher::scheduleOptionsClose() {
  // Drops handles that have finished, so the list doesn't grow with every pointer exit. Several
  // closes may wait at once: leaving the button at 0 ms and entering the pill at 100 ms makes the
  // check at 220 ms do nothing, and leaving the pill at 300 ms closes it at 520 ms.
  std::erase_if(pendingCloses_, [](const ScheduledTask& task) { return !task.pending(); });
  // No generation: each pending close looks at the state it finds.
  pendingCloses_.push_back(scheduler_.after(
      closeDelay,
      [this] {
        if (!hovering_ && !hoveringOptions_) setShowsOptions(false);
      },
      this));
}

}  // namespace vorlane
