// The HUD's coin counter, fly-ins, brain bar and spin count.
#include <algorithm>

#include "player/common_data.h"
#include "engine/log.h"
#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "platform/sound_player.h"
#include "player/brain_data.h"
#include "player/settings_prefs.h"
#include "app/hud_controller.h"
#include "ui/comfort.h"
#include "ui/scene_object_extension.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"

namespace lex {

namespace Tweens = engine::Tweens;
using engine::SceneObject;

namespace {

// Keeps a fill amount within 0 to 1, the ends of an empty and a full bar.
float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The part of the current brain level's bar that `points` (level points) fill.
float BarFill(const BrainData& brainData, float points) {
  // A length of zero or less gives an empty bar instead of a division by zero. With a length of
  // 200, 50 points fill 0.25 of the bar, and 260 points are held at a full 1.
  const int length = brainData.GetCurrLevelSpecificEXP();
  return length > 0 ? Clamp01(points / static_cast<float>(length)) : 0.0f;
}

// Moves the bar to its new fill over one second. A null object, or one without an Image, is passed
// over, so callers can hand in the result of Find unchecked.
void TweenFill(SceneObject* fillObject, float to) {
  if (auto* fill = fillObject ? fillObject->GetComponent<engine::Image>() : nullptr) Tweens::FillAmount(fill, to, 1.0f);
}

}  // namespace

// Gives null both when the group is absent and when the path leads nowhere, so one null check
// covers both. A path may go down several levels, as in "spins_container/spins_text".
SceneObject* HUDController::FindInGroup(HUDTypes type, const std::string& path) const {
  SceneObject* group = GetHUD(type);
  return group ? SceneObjectExtension::Find(group, path) : nullptr;
}

// --- coins

void HUDController::ChangeTextEffect(float coins) {
  SceneObject* text = FindInGroup(HUDTypes::CoinsContainer, "coins_text");
  if (!text) return;
  StopCoroutine(slidingCoins_);  // a newer balance replaces the one still counting
  // The cast drops any fraction before the count starts: a balance of 12.9 counts to 12.
  slidingCoins_ = StartCoroutine(UIAnimationUtility::SlidingNumbersIE(text, static_cast<int>(coins)));
}

void HUDController::AddCoinAnim(float coins) { StartCoroutine(AddCoinAnimIE(coins)); }

// Sends one picture from the middle of the canvas to the target and removes it there. The copy
// hangs under the canvas, not under the target. A missing prefab, target or canvas means no
// picture, and the calling coroutine simply goes on to its next step.
void HUDController::FlyIn(const engine::Template& prefab, SceneObject* target) {
  if (!prefab || !target || !HUDCanvas) return;
  SceneObject* copy = engine::Instantiate(prefab, HUDCanvas.get());
  if (!copy) return;
  copy->SetLocalPosition({0, 0, 0});
  copy->SetActive(true);
  // This branch comes before the alpha and scale are set to zero, because CalmArrival never scales
  // the copy and would otherwise show nothing.
  if (Comfort::ReducedMotion()) return CalmArrival(copy, target);
  auto* image = copy->GetComponent<engine::Image>();
  if (image) image->SetAlpha(0);
  copy->SetLocalScale({0, 0, 0});
  const float size = std::uniform_real_distribution<float>(0.8f, 1.4f)(random_);
  // The copy or the target may be destroyed while the flight lasts, so the closing callback holds
  // references it can test instead of plain pointers.
  engine::Ref<SceneObject> copyRef = copy, targetRef = target;
  auto sequence = Tweens::Sequence();
  sequence.SetTarget(copy);
  // The first entry gives the joined tweens below something to run beside. Without an image there
  // is nothing to fade, and an interval of zero length takes that place.
  if (image)
    sequence.Append(Tweens::Fade(image, 1, 0.4f));
  else
    sequence.AppendInterval(0);
  // Scaling and moving run together with the fade. The move is the longest at 0.8 seconds, so the
  // callback appended after it fires on arrival.
  sequence.Join(Tweens::Scale(copy, size, 0.4f))
      .Join(Tweens::Move(copy, target->Position(), 0.8f))
      .AppendCallback([copyRef, targetRef] {
        // The two checks are separate: a target that has gone must not keep the copy from being
        // destroyed.
        if (targetRef) UIAnimationUtility::PressAnim(targetRef.get());
        if (copyRef) engine::Destroy(copyRef.get());
      });
}

// Reduced motion: the picture shows at its target and fades away there.
void HUDController::CalmArrival(SceneObject* copy, SceneObject* target) {
  copy->SetPosition(target->Position());
  auto* image = copy->GetComponent<engine::Image>();
  // Without an image there is no fade whose end could remove the copy, so it goes at once.
  if (!image) return engine::Destroy(copy);
  image->SetAlpha(1);
  Tweens::Fade(image, 0, UIAnimationUtility::CALM_FADE_TIME * 2).OnComplete([copy] { engine::Destroy(copy); });
}

// Starts up to six pictures 0.075 seconds apart, then shows the amount. For 250 coins that is six
// pictures and, after about 6 * 0.075 + 0.15 = 0.6 seconds, the number 250, while the first
// picture is still on its 0.8-second way. Zero coins send no picture, but the sound and the number
// still come.
engine::Step HUDController::AddCoinAnimIE(float coins) {
  platform::Sound::Get().Play("Coins");
  const int n = static_cast<int>(coins);
  // Held as a reference because the icon may be destroyed during the waits; FlyIn then receives
  // null and returns.
  engine::Ref<SceneObject> icon = FindInGroup(HUDTypes::CoinsContainer, "coins_icon");
  for (int i = 0; i < std::min(n, 6); ++i) {
    if (VFXUI::instance) FlyIn(VFXUI::instance->CoinsAnimPrefab, icon.get());
    co_await engine::WaitSeconds(0.075);
  }
  co_await engine::WaitSeconds(0.15);
  NumberTextEffect(n);
}

// Takes the amount gained, not the balance; counting the balance up is the work of
// ChangeTextEffect.
void HUDController::NumberTextEffect(int coinsToAdd) {
  SceneObject* text = FindInGroup(HUDTypes::CoinsContainer, "coins_text");
  if (UIAnimationUtility::instance && text)
    UIAnimationUtility::instance->NumOfCoinsAnim(text, std::to_string(coinsToAdd));
}

// --- fortune

SceneObject* HUDController::GetFortuneHUD() const { return FindInGroup(HUDTypes::SpecialButtons, "fortune_button"); }

void HUDController::SetFortuneSpins(int value) {
  UIAnimationUtility::TextAddEffect(FindInGroup(HUDTypes::FortuneHUD, "spins_container/spins_text"),
                                    std::to_string(value));
}

// Keeps the same rhythm as AddCoinAnimIE, with its own prefab and the fortune group as the target:
// at most six pictures, then the full number of spins.
engine::Step HUDController::AddSpinAnimIE(int spins) {
  platform::Sound::Get().Play("Coins");
  engine::Ref<SceneObject> icon = FindInGroup(HUDTypes::FortuneHUD, "spins_container/spins_icon");
  for (int i = 0; i < std::min(spins, 6); ++i) {
    if (UIAnimationUtility::instance) FlyIn(UIAnimationUtility::instance->spinAddPrefab, icon.get());
    co_await engine::WaitSeconds(0.075);
  }
  co_await engine::WaitSeconds(0.15);
  // Looked up only after the last wait and used at once, so a plain pointer will do here, unlike
  // the icon above.
  SceneObject* text = FindInGroup(HUDTypes::FortuneHUD, "spins_container/spins_text");
  if (UIAnimationUtility::instance && text) UIAnimationUtility::instance->NumOfCoinsAnim(text, std::to_string(spins));
}

// --- brain bar

SceneObject* HUDController::GetBrainHUD() const { return FindInGroup(HUDTypes::SpecialButtons, "brain"); }

// Puts the brain button in one of three states: no data shows 0, a waiting level-up shows the gift
// in place of the points, and otherwise the points and the bar are shown. A negative
// oldBrainPoints means there is no earlier value to count from.
void HUDController::UpdateBrain(const std::optional<BrainData>& brainData, float oldBrainPoints) {
  SceneObject* brain = GetBrainHUD();
  if (!brain) return;
  SceneObject* points = brain->Find("brain_points");
  SceneObject* gift = brain->Find("gift");
  if (!brainData) {
    SceneObjectExtension::SetActive(points, true);
    TextUtils::SetText(points, "0");
    SceneObjectExtension::SetActive(gift, false);
    return;
  }
  if (brainData->currLevel < brainData->GetLevel()) {  // a level-up waits to be shown
    SceneObjectExtension::SetActive(points, false);
    SceneObjectExtension::SetActive(gift, true);
    // The gift carries currLevel, not the higher level from GetLevel: with 3 and 4 it reads 3.
    TextUtils::SetText(brain->Find("gift/level"), std::to_string(brainData->currLevel));
    if (auto* fill = brain->Find("brain_fill") ? brain->Find("brain_fill")->GetComponent<engine::Image>() : nullptr)
      fill->fillAmount = 0;
    return;
  }
  SceneObjectExtension::SetActive(points, true);
  SceneObjectExtension::SetActive(gift, false);
  ShowBrainPoints(brain, *brainData, oldBrainPoints);
}

// With an earlier value, the bar and the number are first set back to it, and AddBrainsAnimIE
// brings them forward once its pictures have flown. Without one, both go straight to the current
// value.
void HUDController::ShowBrainPoints(SceneObject* brain, const BrainData& brainData, float oldBrainPoints) {
  SceneObject* points = brain->Find("brain_points");
  SceneObject* fillObject = brain->Find("brain_fill");
  const float current = brainData.GetUserLevelSpecificPoints();
  if (oldBrainPoints >= 0) {
    // The old total is turned into points within the level, like the current one, so the two can
    // be subtracted: 20 before and 35 now sends a gain of 15.
    const float old = brainData.GetUserLevelSpecificPoints(oldBrainPoints);
    if (auto* fill = fillObject ? fillObject->GetComponent<engine::Image>() : nullptr)
      fill->fillAmount = BarFill(brainData, old);
    TextUtils::SetText(points, TextUtils::ShortestDecimal(old));
    StartCoroutine(AddBrainsAnimIE(static_cast<int>(current - old), brainData));
    return;
  }
  TweenFill(fillObject, BarFill(brainData, current));
  UIAnimationUtility::TextAddEffect(points, TextUtils::ShortestDecimal(current));
}

// The brain data is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first wait.
engine::Step HUDController::AddBrainsAnimIE(int pointsToAdd, BrainData brainData) {
  co_await engine::WaitSeconds(0.5);
  engine::Ref<SceneObject> brain = GetBrainHUD();
  if (!brain || !UIAnimationUtility::instance || !HUDCanvas) co_return;
  engine::Ref<SceneObject> icon = brain->Find("brain_icon");
  // At least one picture flies even for a gain of 0, and at most three: a gain of 15 sends three,
  // though the label still says +15.
  const int copies = std::clamp(pointsToAdd, 1, 3);
  for (int i = 0; i < copies && icon; ++i) {
    SceneObject* copy = engine::Instantiate(UIAnimationUtility::instance->brainAddPrefab, HUDCanvas.get());
    if (copy) {
      copy->SetLocalPosition({0, 0, 0});
      copy->SetActive(true);
      platform::Sound::Get().Play("Select");
      auto* image = copy->GetComponent<engine::Image>();
      engine::Ref<SceneObject> copyRef = copy;
      auto sequence = Tweens::Sequence();
      sequence.SetTarget(copy);
      if (image) {
        image->SetAlpha(0);
        sequence.Append(Tweens::Fade(image, 1, 0.4f));
      } else {
        sequence.AppendInterval(0);
      }
      // The copy moves for 0.8 seconds, then swells to double size while fading out for about 0.27
      // seconds more. The callback is appended last, so the copy is destroyed only after that.
      sequence.Join(Tweens::Move(copy, icon->Position(), 0.8f)).Append(Tweens::Scale(copy, 2, 0.8f / 3));
      if (image) sequence.Join(Tweens::Fade(image, 0, 0.8f / 3));
      sequence.AppendCallback([copyRef, icon] {
        if (icon) UIAnimationUtility::PressAnim(icon.get());
        if (copyRef) engine::Destroy(copyRef.get());
      });
    }
    co_await engine::WaitSeconds(0.1);
  }
  // With three copies the label comes about 0.3 + 0.75 = 1.05 seconds after the first start, just
  // as the first copy ends its 0.8 + 0.27 seconds.
  co_await engine::WaitSeconds(0.75);
  if (!brain || !icon) co_return;
  engine::Ref<SceneObject> label =
      engine::Instantiate(UIAnimationUtility::instance->numOfCoinContainerPrefab, icon.get());
  if (label) {
    TextUtils::SetText(label->Find("num_of_coins_anim/coins_text"), "+" + std::to_string(pointsToAdd));
    label->SetActive(true);
  }
  // The bar and the number reach the current value only here, so they change together with the
  // label and not while the pictures are still on their way.
  const float current = brainData.GetUserLevelSpecificPoints();
  TweenFill(brain->Find("brain_fill"), BarFill(brainData, current));
  UIAnimationUtility::TextAddEffect(brain->Find("brain_points"), TextUtils::ShortestDecimal(current));
  platform::Sound::Get().Play("Tutorial");
  co_await engine::WaitSeconds(2);
  // The label hangs under the icon and may have gone with it during the two seconds, hence the
  // check.
  if (label) engine::Destroy(label.get());
}

}  // namespace lex
