// The HUD's icons of shown server promotions and their countdown.
#include <cstdlib>
#include <memory>

#include "player/common_data.h"
#include "ui/screen_controller.h"
#include "backend/custom_dialog.h"
#include "engine/log.h"
#include "player/prices.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"
#include "player/time_handler.h"
#include "engine/ui/button.h"
#include "social/event_controller.h"
#include "social/social_dialogs.h"
#include "ui/dialog_controller.h"
#include "app/hud_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/text_utils.h"

namespace lex {

using engine::SceneObject;

namespace {

// The direct child of `parent` named `name` (names of promotions may hold any character).
SceneObject* ChildNamed(SceneObject* parent, const std::string& name) {
  if (!parent) return nullptr;
  // Names are compared whole, so a slash in a title is not taken for a path. A child already
  // marked for destruction still stands in the list and is skipped, so callers do not write to it
  // or destroy it again.
  for (SceneObject* child : parent->Children())
    if (child->Name() == name && !child->IsDestroyPending()) return child;
  return nullptr;
}

// "H:M:S" of the time left, hours counting whole days too, without leading zeros.
std::string Countdown(TimeSpan remaining) {
  // The caller passes the elapsed time minus the limit, which is negative while time remains, so
  // the sign of the parts is dropped. Parts of -1 day, -2 hours, -5 minutes and -9 seconds give
  // "26:5:9".
  TimeSpanParts parts = SplitSpan(remaining);
  return std::to_string(std::llabs(parts.days) * 24 + std::abs(parts.hours)) + ":" +
         std::to_string(std::abs(parts.minutes)) + ":" + std::to_string(std::abs(parts.seconds));
}

}  // namespace

// Makes the icon of one promotion. It starts hidden under the canvas, and moves to the special
// buttons when its picture has loaded. A promotion without an icon address gets no button and no
// recorded time.
void HUDController::AddPromotionEventButtons(const CustomDialog& customDialog) {
  if (!customDialog.icon || customDialog.icon->empty() || !packIconPrefab || !HUDCanvas) return;
  const std::string title = customDialog.title.value_or("");
  SavePromotionTime(title);
  SceneObject* icon = engine::Instantiate(packIconPrefab, HUDCanvas.get());
  if (!icon) return;
  // The title ties the parts together: it names the icon, keys the time it was first seen, and
  // lets UpdatePromotionEventTime find the icon again.
  icon->SetName(title);
  icon->SetActive(false);  // shown once its picture has arrived
  engine::Ref<SceneObject> iconRef = icon;
  SceneObjectExtension::AddButtonListener(
      icon,
      [title, customDialog, iconRef] {
        // Reported before the checks below, so a click counts even when no dialog can be opened.
        EventController::PromotionHUDIconClick(title);
        DialogController* dialogs = DialogController::instance.get();
        if (!dialogs || !iconRef) return;
        DialogController::DialogAndBlack loading = dialogs->LoadingDialog();
        engine::Ref<SceneObject> loadingDialog = loading.first, loadingBlack = loading.second;
        auto* button = iconRef->GetComponent<engine::Button>();
        // The button stays off until OpenCustomDialog calls back, so a second tap cannot ask for
        // the same dialog while the first is loading.
        if (button) button->interactable = false;
        SocialDialogs::OpenCustomDialog(false, customDialog, [iconRef, loadingDialog, loadingBlack] {
          if (DialogController* d = DialogController::instance.get())
            d->DestroyDialog(loadingDialog.get(), loadingBlack.get(), false, true);
          if (auto* b = iconRef ? iconRef->GetComponent<engine::Button>() : nullptr) b->interactable = true;
        });
      },
      true);
  // The download may outlast the HUD or the icon, so the callback holds references to both and
  // tests them.
  engine::Ref<HUDController> self = this;
  StartCoroutine(SpriteUtils::SetImageFromURLIE(
      icon->Find("icon_img"), *customDialog.icon,
      [iconRef, self] {
        SceneObject* special = self ? self->GetHUD(HUDTypes::SpecialButtons) : nullptr;
        // When the special buttons are gone, the icon stays hidden where it is.
        if (!iconRef || !special) return;
        iconRef->SetParent(special, false);
        iconRef->SetActive(true);
      },
      true));
}

// Records when a promotion was first seen and makes sure the ticker runs. Both happen in the
// callback, once the time has been answered.
void HUDController::SavePromotionTime(const std::string& promotionTitle) {
  engine::Ref<HUDController> self = this;
  TimeHandler::GetTime([self, promotionTitle](double time) {
    // An answer of -1 is treated as no time and is not stored.
    if (time != -1 && CommonData::settingsPrefs) {
      std::map<std::string, double>& seen = CommonData::settingsPrefs->GetPromotionSeenTime();
      // Only the first sighting is written. Showing the same title again keeps the old time, so
      // its countdown does not start over.
      if (!seen.count(promotionTitle)) {
        seen[promotionTitle] = time;
        SettingsDB::SaveSettings();
      }
    }
    if (self && !self->promotionTickerRuns_) {
      // Set before the ticker starts, so later promotions find it running and do not add a second
      // loop.
      self->promotionTickerRuns_ = true;
      self->StartCoroutine(self->PromotionTickerIE());
    }
  });
}

// Updates once a second without end. Away from the map the update returns early, and the countdown
// picks up again when the player comes back.
engine::Step HUDController::PromotionTickerIE() {
  for (;;) {
    UpdatePromotionEventTime();
    co_await engine::WaitSeconds(1);
  }
}

void HUDController::UpdatePromotionEventTime() {
  if (ScreenController::currScreen != ScreenController::Screens::Maps || !DialogController::instance ||
      !TimeHandler::instance || !CommonData::settingsPrefs)
    return;
  // The callbacks only note expired titles here; the list of shown promotions is changed after the
  // loop over it.
  auto expired = std::make_shared<std::vector<std::string>>();
  const std::map<std::string, double>& seen = CommonData::settingsPrefs->GetPromotionSeenTime();
  SceneObject* special = GetHUD(HUDTypes::SpecialButtons);
  engine::Ref<SceneObject> specialRef = special;
  // The loop runs over a copy of the names, so changes to the dialog controller's list cannot
  // disturb it.
  for (const std::string& title : std::vector<std::string>(DialogController::instance->shownPromoNames)) {
    auto seenAt = seen.find(title);
    if (seenAt == seen.end()) continue;
    TimeHandler::instance->TimePassed(
        TimeHandler::GetDateFromUTC(seenAt->second), [title, expired, specialRef](std::optional<TimeSpan> elapsed) {
          if (!elapsed) return;
          const TimeSpan limit = std::chrono::hours(Prices::PROMOTION_HOURS_TIME);
          // Only more than the limit counts as expired; at exactly the limit the icon still shows
          // "0:0:0".
          if (*elapsed > limit) {
            expired->push_back(title);
            return;
          }
          SceneObject* icon = ChildNamed(specialRef.get(), title);
          // With a limit of 48 hours and 47 hours gone, the difference is -1 hour and the text
          // reads "1:0:0".
          if (icon) TextUtils::SetText(icon->Find("promotion_bar/promotion_text"), Countdown(*elapsed - limit));
        });
  }
  std::vector<std::string>& shown = DialogController::instance->shownPromoNames;
  for (const std::string& title : *expired) {
    // The title comes from the separate expired list, so it stays valid while equal names are
    // erased from the shown ones.
    std::erase(shown, title);
    if (SceneObject* icon = ChildNamed(special, title)) engine::Destroy(icon);
  }
}

}  // namespace lex
