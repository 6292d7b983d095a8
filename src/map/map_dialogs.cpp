/*
 * Builds the map's pop-up dialogs from templates that DialogController copies, each laid over a
 * black screen made just before it. The usual course is to fill in texts and pictures, attach tap
 * actions to children found by path, and let a tap destroy the dialog and its black screen
 * together. Those actions run after the opening call has returned, so they hold Refs and copies
 * and look up DialogController again. The upgrade dialog forms a loop: a paid tap raises the item,
 * opens a fresh dialog and then removes the old one.
 */
#include "map/map_dialogs.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "engine/layout_system.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "engine/world/sprite_renderer.h"
#include "engine/world/camera.h"
#include "map/upgrade_items_controller.h"
#include "platform/sound_player.h"
#include "player/common_data.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "ui/color_utils.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"

namespace lex {

using engine::SceneObject;

namespace {

// Ends in a slash, so child paths can be appended directly.
constexpr const char* kLeftPanel = "container/upgrade_container/left_panel/";
// Indexed by item level; ItemPictureScale guards the range.
constexpr float kItemPictureScales[] = {0.25f, 0.5f, 0.75f, 1.0f};

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

void Show(SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

SceneObject* Find(SceneObject* root, const std::string& path) { return root ? root->Find(path) : nullptr; }

void Pop(SceneObject* ball) { UIAnimationUtility::ScaleAppear(ball, 1.05f, 0.35f, true); }

// Empties the line before the tween, so that it runs from 0 to full in 0.7 seconds even if the
// template has it filled. An object without an Image is left as it is.
void Fill(SceneObject* line) {
  auto* image = line ? line->GetComponent<engine::Image>() : nullptr;
  if (!image) return;
  line->SetActive(true);
  image->fillAmount = 0;
  engine::Tweens::FillAmount(image, 1, 0.7f);
}

// Canvas units per world unit on the dialog canvas.
float CanvasUnitsPerWorldUnit(const SceneObject* canvas) {
  // Inverts the canvas's world scale: at 0.01, one world unit spans 100 canvas units. A missing
  // canvas or a scale of zero or less gives 1, which avoids dividing by zero.
  const float scale = canvas ? canvas->LossyScale().y : 0;
  return scale > 0 ? 1 / scale : 1;
}

}  // namespace

// OpenWelcomeDialog uses a name's position here as the index into welcomeCountriesSprites, so
// reordering one list without the other pairs islands with the wrong pictures.
const char* const MapDialogs::kWelcomeCountries[12] = {"united_kingdom", "egypt", "greenland", "usa",
                                                       "australia",      "israel", "france",   "india",
                                                       "morocco",        "mexico", "russia",   "china"};

// Level 2 gives 0.75. A level outside 0 to 3 gives 0, which shrinks the picture to nothing.
float MapDialogs::ItemPictureScale(int itemLevel) {
  return itemLevel >= 0 && itemLevel <= 3 ? kItemPictureScales[itemLevel] : 0;
}

// The remainder in C++ keeps the sign of the dividend, hence the added 30 and the second
// remainder. Level 31 gives 30 % 30 = 0 and so day 1; level 0 gives -1, then 29, and so day 30.
int MapDialogs::CalendarDay(int levelNum) { return ((levelNum - 1) % 30 + 30) % 30 + 1; }

// --- the upgrade dialog

void MapDialogs::UpgradeItemDialog(const engine::Sprite& iconSprite, const DBUpgradeListItem& item, engine::Vec3 startAtPos,
                                   bool withAnim, std::function<void(SceneObject*)> callback) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || !iconSprite) return;
  dialogs->lastUpgradeItem = item.ItemName();
  engine::Ref<SceneObject> black = dialogs->CreateBlackScreen(false);
  engine::Ref<SceneObject> dialog = dialogs->CopyDialog(DialogController::Dialogs::UpgradeItemDialog);
  if (!dialog) {
    // Takes away the black screen already made, which would otherwise stay up with no dialog to
    // close it.
    dialogs->DestroyDialog(nullptr, black.get(), false);
    return;
  }
  dialogs->currDialog = dialog;
  SceneObjectExtension::SetTapAction(dialog->Find("exit_butt"), [dialog, black] {
    if (DialogController::instance) DialogController::instance->DestroyDialog(dialog.get(), black.get());
  });

  const int level = item.ItemLevel();
  // Below level 3 the item's description is withheld in favour of a lock text with 3 filled in.
  TextUtils::SetText(dialog->Find("container/info_container/info_text"),
                     level < 3 ? FormatText(Localized("UPGRADE_ITEM_LOCK"), {"3"}) : Localized(item.ItemDesc()));
  SceneObject* icon = dialog->Find("container/upgrade_container/right_panel/image_icon");
  SpriteUtils::SetImage(icon, iconSprite, true);
  // With withAnim the whole dialog grows, so the picture takes its final scale at once. Without it
  // the picture grows from the previous level's scale, at level 2 from 0.5 to 0.75 in one second.
  // The clamp keeps level 0 from asking for level -1, whose scale would be 0.
  if (icon && withAnim) {
    icon->SetLocalScale(engine::Vec3::One() * ItemPictureScale(level));
  } else if (icon) {
    icon->SetLocalScale(engine::Vec3::One() * ItemPictureScale(std::clamp(level - 1, 0, 3)));
    engine::Tweens::Scale(icon, ItemPictureScale(level), 1);
    if (VFXUI::instance)
      UIAnimationUtility::AddUIPrefabAnim(dialog->Find("container/upgrade_container/right_panel"),
                                          VFXUI::instance->CoinPoofPrefab, std::nullopt, 300);
  }
  const std::string panel = kLeftPanel;
  TextUtils::SetText(dialog->Find(panel + "action_container/butt_container/upgrade_butt/text"),
                     TextUtils::ShortestDecimal(UpgradeItemsController::GetUpgradePrice(item)));
  TextUtils::SetText(dialog->Find(panel + "action_container/desc_container/desc_text"), Localized("UPGRADE") + ":");
  TextUtils::SetText(dialog->Find("container/level_text"), Localized("LEVEL_IS") + " " + std::to_string(level));
  SetUpgradeProgress(dialog.get(), level);
  // The sprite and the item come in by reference, but the lambda stores copies, since the caller's
  // objects may be gone by the time of the tap.
  SceneObjectExtension::SetTapAction(dialog->Find(panel + "action_container/butt_container/upgrade_butt"),
                                     [dialog, black, iconSprite, item, startAtPos] {
                                       PayForUpgrade(dialog, black, iconSprite, item, startAtPos);
                                     });

  dialog->SetActive(true);
  if (withAnim) UIAnimationUtility::ScaleAppear(dialog.get(), 1.2f, 0.3f, true, nullptr, startAtPos);
  // Runs once the new dialog is active; PayForUpgrade relies on this to remove the old dialog only
  // after its replacement is up.
  if (callback) callback(dialog.get());
  SettingsPrefs* settings = CommonData::settingsPrefs.get();
  // The flag is set before the hint opens, so later upgrade dialogs come up without it.
  if (settings && !settings->SeenUpgradeItemTutorial()) {
    settings->SetSeenUpgradeItemTutorial(true);
    dialogs->GeneralDialog(Localized("UPGRADE_ITEMS"), Localized("UPGRADE_ITEM_TUTORIAL"), false);
  }
  // Comes last, after the texts are set and parts are hidden, so that the layout fits the final
  // content.
  dialog->OwnerRuntime()->Layout().Rebuild(*dialog);
}

// Hides every fill first, then adds them up by level, so the checks are cumulative. Level 2 pops
// balls 0 and 1 and fills the lines of balls 1 and 2, the second line leading to the ball still
// empty.
void MapDialogs::SetUpgradeProgress(SceneObject* dialog, int itemLevel) {
  SceneObject* balls = dialog->Find(std::string(kLeftPanel) + "ball_container");
  for (const char* part : {"ball_0/ball_fill", "ball_1/ball_fill", "ball_1/line_fill", "ball_2/ball_fill", "ball_2/line_fill"})
    Show(Find(balls, part), false);
  if (itemLevel >= 1) {
    Pop(Find(balls, "ball_0/ball_fill"));
    Fill(Find(balls, "ball_1/line_fill"));
  }
  if (itemLevel >= 2) {
    Pop(Find(balls, "ball_1/ball_fill"));
    Fill(Find(balls, "ball_2/line_fill"));
  }
  // At level 3 there is no further step to buy, so the button and its caption go.
  if (itemLevel >= 3) {
    Pop(Find(balls, "ball_2/ball_fill"));
    const std::string actions = std::string(kLeftPanel) + "action_container/";
    Show(dialog->Find(actions + "butt_container/upgrade_butt"), false);
    Show(dialog->Find(actions + "desc_container"), false);
  }
}

// A failed payment leaves everything as it was (the payment tells the player).
void MapDialogs::PayForUpgrade(engine::Ref<SceneObject> dialog, engine::Ref<SceneObject> black,
                               const engine::Sprite& iconSprite, const DBUpgradeListItem& item, engine::Vec3 startAtPos) {
  UpgradeItemsController* upgrades = UpgradeItemsController::instance.get();
  // The payment stands last in the condition, so nothing is charged when the dialog or the
  // controller is missing.
  if (!dialog || !upgrades || !Prices::BuyProduct(UpgradeItemsController::GetUpgradePrice(item), true)) return;
  // The old dialog stays up until the new one opens; emptying its button's action keeps a second
  // tap from paying again.
  SceneObjectExtension::SetTapAction(dialog->Find(std::string(kLeftPanel) + "action_container/butt_container/upgrade_butt"), [] {});
  // Prefers the stored record to the copy taken when the dialog opened, and falls back on that
  // copy if none is found.
  upgrades->UpgradeItem(upgrades->GetItem(item.LandName(), item.ItemName()).value_or(item));
  std::optional<DBUpgradeListItem> upgraded = upgrades->GetItem(item.LandName(), item.ItemName());
  if (!upgraded) return;
  UpgradeItemDialog(iconSprite, *upgraded, startAtPos, false, [dialog, black](SceneObject*) {
    if (DialogController::instance) DialogController::instance->DestroyDialog(dialog.get(), black.get());
  });
}

// --- the upgrade tutorial

void MapDialogs::UpgradeTutorial(SceneObject* buildingObj, std::function<void()> buildingAction) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || !buildingObj || !dialogs->dialogCanvas) return;
  platform::Sound::Get().Play("Tutorial");
  engine::Ref<SceneObject> black = dialogs->CreateBlackScreen(false);
  engine::Ref<SceneObject> tutorial = dialogs->CopyDialog(dialogs->upgradeTutorial);
  if (!tutorial) {
    dialogs->DestroyDialog(nullptr, black.get(), false);
    return;
  }
  // Puts the tutorial last but one on the canvas: with 5 children it goes to index 3. The max
  // keeps the index from going negative when there are fewer than two.
  tutorial->SetSiblingIndex(std::max(0, dialogs->dialogCanvas->ChildCount() - 2));
  const engine::Vec3 at = buildingObj->Position();
  if (SceneObject* pointer = tutorial->Find("pointer")) {
    // Takes only x and y from the building; the pointer, the glow and the copy each keep their own
    // z.
    pointer->SetPosition({at.x, at.y, pointer->Position().z});
    UIAnimationUtility::TutorialClickAnim(pointer, pointer->Position(), pointer->Position() + engine::Vec3{1, -1, 0}, 1);
  }
  if (SceneObject* glow = tutorial->Find("glowing_circle")) glow->SetPosition({at.x, at.y, glow->Position().z});
  SceneObject* duplicate = tutorial->Find("item_duplicate");
  if (!duplicate) return;
  duplicate->SetPosition({at.x, at.y, duplicate->Position().z});
  // The copy covers the building as the map draws it.
  auto* sprite = buildingObj->GetComponent<engine::SpriteRenderer>();
  if (sprite && sprite->sprite) {
    SpriteUtils::SetImage(duplicate, sprite->sprite, true);
    const engine::Vec3 scale = buildingObj->LossyScale();
    const engine::Rect bounds = sprite->LocalBounds();
    // Local bounds times world scale give the size in world units, which this factor turns into
    // canvas units. Bounds 2 wide at scale 0.5 on a canvas scaled 0.01 give 2 * 0.5 * 100 = 100.
    const float units = CanvasUnitsPerWorldUnit(dialogs->dialogCanvas.get());
    duplicate->SetSize({bounds.width * scale.x * units, bounds.height * scale.y * units});
  }
  engine::Tweens::Scale(duplicate, 1.35f, 0.25f);
  // The copy takes the tap in the building's place. The action runs first, while the tutorial is
  // still up, and may itself open a dialog.
  SceneObjectExtension::SetTapAction(duplicate, [tutorial, black, buildingAction] {
    if (buildingAction) buildingAction();
    if (DialogController::instance) DialogController::instance->DestroyDialog(tutorial.get(), black.get());
  });
}

// --- the calendar

engine::Step MapDialogs::OpenCalendarDialog(int levelNum, int /*levelCoins*/, std::function<void()> callback) {
  // This is a coroutine, so the level number and the callback are taken by value to outlive the
  // caller's arguments across the wait below. An active dialog keeps the calendar from opening.
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || dialogs->IsDialogActive()) co_return;
  engine::Ref<SceneObject> black = dialogs->CreateBlackScreen(false);
  engine::Ref<SceneObject> dialog = dialogs->CopyDialog(dialogs->calendarDialog);
  if (!dialog) {
    dialogs->DestroyDialog(nullptr, black.get(), false);
    co_return;
  }
  dialog->SetName("daily_calender");
  UIAnimationUtility::ScaleAppear(dialog.get(), 1.2f, 0.3f, true);
  const int today = CalendarDay(levelNum);
  engine::Ref<SceneObject> todayCell;
  // Cells are numbered by their order among the children, so the n-th child stands for day n.
  int day = 0;
  if (SceneObject* days = dialog->Find("calendar/days_container"))
    for (SceneObject* cell : days->Children()) {
      TextUtils::SetText(cell->Find("day_text"), std::to_string(++day));
      if (day == today) todayCell = cell;
    }
  if (todayCell) {
    // Only today's cell gets an action. The calendar shrinks for half a second, then the callback
    // runs, and the black screen goes last; the dialog is not passed on because the shrinking has
    // already disposed of it.
    SceneObjectExtension::SetTapAction(todayCell.get(), [dialog, black, callback] {
      UIAnimationUtility::ShrinkAndDestory(dialog.get(), 0.5f, [black, callback] {
        if (callback) callback();
        CloseCalendarDialog(black.get());
      });
    });
    ColorUtils::SetColor(todayCell->Find("day_text"), ColorUtils::GetColor("#94B054"));
  }
  // Leaving by this button does not run the callback.
  SceneObjectExtension::SetTapAction(dialog->Find("calendar/exit_butt"), [dialog, black] { CloseCalendarDialog(black.get(), dialog.get()); });
  TextUtils::SetText(dialog->Find("calendar/text_container/header"), Localized("DAILY_TITLE"));
  // Outlasts the 0.3 second appearance, so the highlight starts on a calendar at rest. The cell is
  // tested after the wait because the player may have closed the calendar meanwhile.
  co_await engine::WaitSeconds(0.6);
  if (!todayCell) co_return;
  UIAnimationUtility::SetColor(todayCell.get(), ColorUtils::GetColor("#EDFFC2"), 1);
  Show(todayCell->Find("curr_level"), true);
}

void MapDialogs::CloseCalendarDialog(SceneObject* blackScreen, SceneObject* dialog) {
  if (DialogController::instance) DialogController::instance->DestroyDialog(dialog, blackScreen, true, true);
}

// --- the welcome

void MapDialogs::OpenWelcomeDialog(const std::string& country, std::function<void()> callback) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  platform::Sound::Get().Play("Tutorial");
  engine::Ref<SceneObject> black = dialogs->CreateBlackScreen(false);
  engine::Ref<SceneObject> dialog = dialogs->CopyDialog(dialogs->welcomeDialog);
  if (!dialog) {
    dialogs->DestroyDialog(nullptr, black.get(), false);
    // The callback still runs when the dialog cannot be made, so whatever waits for the welcome to
    // end goes on.
    if (callback) callback();
    return;
  }
  UIAnimationUtility::ScaleAppear(dialog.get(), 1.2f, 0.3f, true);
  // An unknown country yields the end of the array, index 12, which fails both range checks below
  // and so hides the ribbon and the picture.
  const auto* found = std::find(std::begin(kWelcomeCountries), std::end(kWelcomeCountries), country);
  const size_t index = static_cast<size_t>(found - std::begin(kWelcomeCountries));
  // The island's name on the ribbon ("ISLAND_EGYPT").
  std::string nameKey = "ISLAND_" + country;
  // The unsigned char parameter matters: toupper is undefined for negative char values.
  // Underscores pass unchanged, so united_kingdom becomes ISLAND_UNITED_KINGDOM.
  std::transform(nameKey.begin(), nameKey.end(), nameKey.begin(), [](unsigned char c) { return std::toupper(c); });
  Show(dialog->Find("ribbon"), index < std::size(kWelcomeCountries));
  TextUtils::SetText(dialog->Find("ribbon/title_text"), Localized(nameKey));
  SceneObject* image = dialog->Find("image");
  // The picture list is filled elsewhere and may be shorter than the names or hold empty entries,
  // so both are checked.
  const bool hasPicture = index < dialogs->welcomeCountriesSprites.size() && dialogs->welcomeCountriesSprites[index];
  if (hasPicture) SpriteUtils::SetImage(image, dialogs->welcomeCountriesSprites[index], true);
  Show(image, hasPicture);
  // Without a picture its button goes with it; the close button always closes.
  auto closed = std::make_shared<bool>(false);
  // Both buttons get a copy of this action, and the copies share one flag through the pointer. The
  // first tap runs the callback and closes; further taps during the closing do nothing.
  auto enter = [dialog, black, callback, closed] {
    if (*closed) return;
    *closed = true;
    if (callback) callback();
    if (DialogController::instance) DialogController::instance->DestroyDialog(dialog.get(), black.get());
  };
  TextUtils::SetText(dialog->Find("image/button/text"), Localized("ENTER"));
  SceneObjectExtension::SetTapAction(dialog->Find("image/button"), enter);
  SceneObjectExtension::SetTapAction(dialog->Find("exit_butt"), enter);
  dialogs->StartCoroutine(dialogs->DialogAnimIE(dialog, true, true));
}

}  // namespace lex
