// The templates load and carry every child path the code fills.
#include "engine/scene_object.h"
#include "engine/ui/text.h"
#include "engine/world/animator.h"
#include "ui/dialog_controller.h"
#include "app/hud_controller.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"
#include "ui_fixture.h"

using namespace lex;

namespace {

// One row of the table: a template path and the child paths, relative to the template's root, that
// Find must resolve. An empty list still checks that the template itself loads.
struct TemplatePaths {
  const char* prefab;
  std::vector<const char*> paths;
};

class TemplatesTest : public ui_testing::UiTest {};

// Walks the table row by row, making a fresh copy of each template and looking up its listed
// paths. A template whose children are renamed or moved fails here with its path named, so the
// table has to change together with the template and the code that fills it.
TEST_F(TemplatesTest, EveryTemplateHasTheChildPathsItsCodeFills) {
  const std::vector<TemplatePaths> table = {
      {"dialogs/general_dialog", {"ribbon", "ribbon/title_text", "desc_text", "zorel_img", "buttons/green_button/text",
                                  "buttons/red_button/text"}},
      {"dialogs/success_dialog", {"bond/title_text", "desc_container/desc_text", "green_button/text"}},
      {"dialogs/loading_dialog", {}},
      {"dialogs/promotion_dialog", {"exit_butt", "promo_img", "promo_img/value_text", "title_text", "desc_text",
                                    "promo_bottom_text", "button_container/buy_button/text",
                                    "button_container/promo_underline_text"}},
      {"dialogs/letter_popup", {"title", "text"}},
      {"ui/black_screen", {}},
      {"ui/num_of_coins", {"num_of_coins_anim/coins_text"}},
      {"ui/floating_message", {"title", "text"}},
      {"ui/multiplier_banner", {"multiplier_anim/multiplier_title", "multiplier_anim/multiplier_in_row"}},
      {"ui/coin_fly", {}},
      {"ui/brain_fly", {}},
      {"ui/spin_fly", {}},
      {"ui/promotion_icon", {"icon_img", "promotion_bar/promotion_text"}},
      {"ui/hud_canvas", {"CoinsContainer/coins_text", "CoinsContainer/coins_icon", "MapButton", "GeneralButtons/daily_button/time_text",
                         "VideoButton/coins_container/coins_text", "ArrowButton", "SpecialButtons/brain/brain_points",
                         "SpecialButtons/brain/brain_fill", "SpecialButtons/brain/gift/level",
                         "SpecialButtons/fortune_button/promotion_bar", "FortuneHUD/spins_container/spins_text",
                         "FortuneHUD/spins_container/spins_icon", "FortuneHUD/fortune_exit"}},
  };
  for (const auto& entry : table) {
    engine::SceneObject* copy = Make(entry.prefab);
    // Make has already recorded the loader's error when it returns null. The assert then ends the
    // test before the null copy is used, so rows after a template that cannot load are not
    // checked.
    ASSERT_NE(copy, nullptr) << entry.prefab;
    // An expectation rather than an assert, so one run lists each missing path of the template
    // instead of stopping at the first.
    for (const char* path : entry.paths) EXPECT_NE(copy->Find(path), nullptr) << entry.prefab << ": " << path;
  }
}

TEST_F(TemplatesTest, DialogsOpenedByAnimationHaveBothTriggers) {
  for (const char* prefab : {"dialogs/general_dialog", "dialogs/success_dialog"}) {
    auto* animator = Make(prefab)->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr) << prefab;
    // One transition with a matching trigger is enough; the states it joins are not compared.
    for (const char* trigger : {"toOpen", "toClose"})
      EXPECT_TRUE(std::any_of(animator->transitions.begin(), animator->transitions.end(),
                              [&](const engine::AnimatorTransition& t) { return t.trigger == trigger; }))
          << prefab << " " << trigger;
  }
}

TEST_F(TemplatesTest, TheServiceObjectsAreWiredToTheirTemplates) {
  MakeUi();
  // The four instances are asserted together before anything is read through them, since the rest
  // of the test dereferences them without another check.
  ASSERT_TRUE(DialogController::instance && HUDController::instance && UIAnimationUtility::instance && VFXUI::instance);
  DialogController& dialogs = *DialogController::instance;
  EXPECT_EQ(dialogs.dialogCanvas->Name(), "DialogCanvas");
  EXPECT_EQ(static_cast<int>(dialogs.dialogs.size()), DialogController::kDialogCount);
  // Each slot is checked only for being set. A slot wired to the wrong template would still pass,
  // so swapping two of them goes unnoticed here.
  EXPECT_TRUE(dialogs.dialogs[0] && dialogs.dialogs[1] && dialogs.dialogs[2] && dialogs.blackPrefab &&
              dialogs.promotionDialog && dialogs.letterAppearDialog);
  EXPECT_EQ(dialogs.welcomeCountriesSprites.size(), 12u);
  EXPECT_EQ(HUDController::instance->hudContainers.size(), static_cast<size_t>(HUDController::kGroupCount));
  EXPECT_TRUE(UIAnimationUtility::instance->numOfCoinContainerPrefab && UIAnimationUtility::instance->wrongAnimPrefab &&
              UIAnimationUtility::instance->multiplierContainerPrefab && UIAnimationUtility::instance->brainAddPrefab &&
              UIAnimationUtility::instance->spinAddPrefab);
  EXPECT_TRUE(VFXUI::instance->CoinsAnimPrefab && VFXUI::instance->CoinPoofPrefab && VFXUI::instance->FireworkYellow);
}

}  // namespace
