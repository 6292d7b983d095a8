// MapDialogs: the dialogs of the world map, built on the dialog framework (DialogController):
// the upgrade dialog of an island item with its first-time hint, the tutorial that points at
// the item to upgrade, the daily level's calendar and the welcome to a newly reached island.
// Each opens on the scene's DialogController and does nothing without one.
#pragma once

#include <functional>
#include <string>

#include "backend/db_upgrade_item.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/step.h"

namespace engine {
class SceneObject;
}

namespace lex {

class MapDialogs {
 public:
  MapDialogs() = delete;

  // The dialog of an island item: its level in balls and a picture that grows with it, the
  // price of the next step and, once the item is complete, its description. Paying raises the
  // item and the dialog opens again at the new level (growing from the old one). With
  // `withAnim` it grows out of `startAtPos`; `callback` receives the new dialog.
  static void UpgradeItemDialog(const engine::Sprite& iconSprite, const DBUpgradeListItem& item, engine::Vec3 startAtPos,
                                bool withAnim = true, std::function<void(engine::SceneObject*)> callback = nullptr);
  // The scale of the item's picture in the dialog at an item level.
  static float ItemPictureScale(int itemLevel);
  // A pointer and a glow over the item to upgrade; tapping the item runs `buildingAction`.
  static void UpgradeTutorial(engine::SceneObject* buildingObj, std::function<void()> buildingAction);

  // The month of daily levels with today's marked; tapping today runs `callback`.
  static engine::Step OpenCalendarDialog(int levelNum, int levelCoins = 0, std::function<void()> callback = nullptr);
  static void CloseCalendarDialog(engine::SceneObject* blackScreen, engine::SceneObject* dialog = nullptr);
  // The calendar day (1 to 30) of a one-based daily level number.
  static int CalendarDay(int levelNum);

  // The welcome to an island, with its postcard; closing it (either way) runs `callback`.
  static void OpenWelcomeDialog(const std::string& country, std::function<void()> callback = nullptr);
  // The island of each welcome postcard, in the order of the pictures.
  static const char* const kWelcomeCountries[12];

 private:
  static void SetUpgradeProgress(engine::SceneObject* balls, int itemLevel);
  static void PayForUpgrade(engine::Ref<engine::SceneObject> dialog, engine::Ref<engine::SceneObject> black,
                            const engine::Sprite& iconSprite, const DBUpgradeListItem& item, engine::Vec3 startAtPos);
};

}  // namespace lex
