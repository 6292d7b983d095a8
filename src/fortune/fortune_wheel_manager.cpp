// The fortune area's opening, the spin from the tap to the gates closing again, and the rules
// that turn an angle into a slot and a random draw into a prize slot.
#include "fortune/fortune_wheel_manager.h"

#include <cmath>

#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "engine/world/animator.h"
#include "engine/world/particle_system.h"
#include "fortune/wheel_body.h"
#include "platform/sound_player.h"
#include "player/common_data.h"
#include "player/settings_prefs.h"
#include "social/event_controller.h"
#include "ui/dialog_controller.h"
#include "ui/remap.h"
#include "ui/scene_object_extension.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace Tweens = engine::Tweens;
using engine::SceneObject;

namespace {

constexpr float kWheelVolume = 0.4f;

void Show(const engine::Ref<SceneObject>& object, bool shown) { SceneObjectExtension::SetActive(object.get(), shown); }

SceneObject* SpinVfx(const engine::Ref<SceneObject>& container) {
  return container ? container->Find("spin_vfx") : nullptr;
}

// A rotation as 0 to 360 degrees.
float Degrees0To360(float degrees) {
  // fmod keeps the sign of its input: 370 gives 10, while -30 stays -30 and becomes 330 below.
  float wrapped = std::fmod(degrees, 360.0f);
  return wrapped < 0 ? wrapped + 360.0f : wrapped;
}

}  // namespace

// Nothing is wired up when RegisterInstance refuses this component. The piggy bank's scale and
// sprite are noted here, before an animation can change them, because ShowPiggyBank restores them
// later.
void FortuneWheelManager::Awake() {
  if (!RegisterInstance(this)) return;
  engine::Ref<FortuneWheelManager> self(this);
  if (fortuneRb) fortuneRb->onStepped = [self] {
      if (self) self->OnWheelStepped();
    };
  if (!piggyBank) return;
  piggyScale_ = piggyBank->LocalScale();
  if (auto* image = piggyBank->GetComponent<engine::Image>()) intactPiggySprite_ = image->sprite;
  SceneObjectExtension::AddButtonListener(piggyBank.get(), [self] {
    if (self) self->AskToBreakPiggyBank();
  });
}

// Passes the object and component references through the map. A reference field added to the class
// has to be added here too, or it would keep its old target.
void FortuneWheelManager::RemapReferences(const engine::ObjectMap& map) {
  for (auto* ref : {&spinButton, &fortuneWheelContainer, &fortuneWheel, &fortuneItems, &heavenGates, &piggyBank,
                    &winTextAnim, &pigSpecialCoin, &pointer})
    *ref = Remapped(*ref, map);
  fortuneRb = Remapped(fortuneRb, map);
  fortuneWheelAnimator = Remapped(fortuneWheelAnimator, map);
  coinsVFX = Remapped(coinsVFX, map);
}

void FortuneWheelManager::OnEnable() { Init(); }

void FortuneWheelManager::OnDisable() {
  // Leaving mid-spin: the spin's steps end here; its prize, recorded with its payment, is paid
  // when the area opens again.
  StopAllCoroutines();
  if (heavenGates) Tweens::KillAll(heavenGates.get());
  // A wheel left turning would make Spin refuse after the area opens again.
  if (fortuneRb) fortuneRb->SetAngularVelocity(0);
  Show(fortuneWheelContainer, false);
  // The steps that would have cleared these flags were stopped above, so they are cleared by hand.
  currentlyAnimating = false;
  stopping_ = false;
  exitShown.Invoke(true);
}

// --- the area

void FortuneWheelManager::Init() {
  UserFortuneData* record = Record();
  if (!record) return;
  // The prize list comes first: InitUserData may pay an unpaid spin, and that looks its slot up in
  // this list.
  InitWheelItems(coinItems, true);
  InitUserData(*record);
}

void FortuneWheelManager::InitUserData(const UserFortuneData& data) {
  SettingsPrefs::spinCountChanged.Invoke(data.FortuneSpins());
  // Shows the stored total first; an unpaid prize is then added on top of it and replaces the
  // running count.
  SetPigCoins(data.PiggyCoinsNum());
  PayUnpaidSpin();
}

void FortuneWheelManager::InitWheelItems(const std::vector<std::int32_t>& itemsValues, bool showIcons) {
  // Taken once, at the first opening, so the angle where a later spin stopped never becomes the
  // starting angle.
  if (!startWheelRotation && fortuneWheel) startWheelRotation = fortuneWheel->LocalRotation();
  currPrizeList = itemsValues;
  std::vector<SceneObject*> items = SceneObjectExtension::Children(fortuneItems.get());
  // Stops at the shorter of the two, so extra slots keep their text and extra values are not
  // shown.
  for (size_t i = 0; i < items.size() && i < itemsValues.size(); ++i) SetFortuneItem(items[i], itemsValues[i], showIcons);
  ResetArea();
  StartCoroutine(OpenAreaIE());
}

void FortuneWheelManager::SetFortuneItem(SceneObject* item, int number, bool showIcon) {
  if (!item) return;
  TextUtils::SetText(item->Find("prize_text"), TextUtils::ConvertNumber(number), false);
  SceneObjectExtension::SetActive(item->Find("coins_icon"), showIcon);
}

// Puts the area in its state before opening, whatever a previous visit left. The gates start wide
// so that OpenAreaIE can draw them in to ajar.
void FortuneWheelManager::ResetArea() {
  Show(fortuneWheelContainer, false);
  currentlyAnimating = false;
  stopping_ = false;
  if (heavenGates) heavenGates->SetLocalScale({GATES_OPEN, GATES_OPEN, GATES_OPEN});
  Show(winTextAnim, false);
  SceneObjectExtension::SetActive(SpinVfx(fortuneWheelContainer), false);
  Show(pigSpecialCoin, false);
  const UserFortuneData* record = Record();
  ShowPiggyBank(record && !record->IsPiggyBroke());
}

engine::Step FortuneWheelManager::OpenAreaIE() {
  if (auto* wheelImage = fortuneWheel ? fortuneWheel->GetComponent<engine::Image>() : nullptr)
    wheelImage->sprite = regularWheelSprite;
  engine::Ref<FortuneWheelManager> self(this);
  ScaleGates(GATES_AJAR, 0.5f, [self] {
    if (!self) return;
    Show(self->fortuneWheelContainer, true);
    if (self->fortuneWheelAnimator) self->fortuneWheelAnimator->SetTrigger("open");
  });
  // The opening goes on in the tween's callback; this wait is what makes the function a coroutine.
  co_await engine::NextFrame();
}

void FortuneWheelManager::ScaleGates(float to, float seconds, std::function<void()> then) {
  // Without gates the follow-up runs at once, so a spin still reaches the step that clears its
  // flags.
  if (!heavenGates) {
    if (then) then();
    return;
  }
  auto tween = Tweens::Scale(heavenGates.get(), to, seconds);
  if (then) tween.OnComplete(std::move(then));
}

// --- spinning

float FortuneWheelManager::TorqueFor(int itemInd) {
  // Five whole turns' worth plus a share for the slot: slot 0 gives 1190, slot 3 gives 84 + 1190 =
  // 1274.
  return FORCE_PER_IND * static_cast<float>(itemInd) + WHOLE_SPIN_FORCE * static_cast<float>(NUMBER_OF_SPINS);
}

bool FortuneWheelManager::IsFortuneRotating() const { return fortuneRb && fortuneRb->AngularVelocity() != 0; }

void FortuneWheelManager::Spin(int itemInd) {
  if (IsFortuneRotating() || currentlyAnimating) return;
  // The spin is paid for before anything moves, and the slot goes along with the payment. If that
  // fails while spins remain, the save is taken to be the cause; otherwise the player has none
  // left.
  if (!UserFortuneData::UseSpinCurrency(itemInd)) {
    const UserFortuneData* record = Record();
    const bool notSaved = record && record->FortuneSpins() > 0;
    if (DialogController::instance) {
      if (notSaved)
        DialogController::instance->GeneralDialog(TextUtils::GetLocalText("OOPS_DIALOG_TITLE"),
                                                  TextUtils::GetLocalText("FORTUNE_NOT_SAVED"), true);
      else
        DialogController::instance->GeneralDialog(TextUtils::GetLocalText("NO_FORTUNE_SPINS_TITLE"),
                                                  TextUtils::GetLocalText("NO_FORTUNE_SPINS_DESC"), false);
    }
    return;
  }
  EventController::LogFortuneSpin();
  // TorqueFor knows the slot but not the wheel's present angle, so every push has to start from
  // the same rotation.
  if (fortuneRb && startWheelRotation) fortuneRb->SetRotation(*startWheelRotation);
  StartCoroutine(SpinAnimationIE(itemInd));
}

// Runs from the tap to the push and then ends with currentlyAnimating still set. From there
// OnWheelStepped watches the wheel, and StopFortuneSpinIE finishes the spin.
engine::Step FortuneWheelManager::SpinAnimationIE(int itemInd) {
  currentlyAnimating = true;
  auto& sound = platform::Sound::Get();
  sound.Play("Button");
  if (auto* animator = spinButton ? spinButton->GetComponent<engine::Animator>() : nullptr) animator->SetTrigger("click");
  SceneObjectExtension::SetActive(SpinVfx(fortuneWheelContainer), true);
  exitShown.Invoke(false);
  const float torque = TorqueFor(itemInd);
  co_await engine::WaitSeconds(1.5);
  sound.Play("Wheel", "heaven_open", kWheelVolume);
  engine::Ref<SceneObject> gates = heavenGates;
  ScaleGates(GATES_OPEN, 1.5f);
  // Waits for the gates' tween itself, and ends at once if the gates are missing or destroyed.
  co_await engine::WaitWhile([gates] { return gates && Tweens::IsTweening(gates.get()); });
  sound.Play("Wheel", "wheel_spin", kWheelVolume);
  if (!fortuneRb) co_return;
  // Marks the slot as unknown, so the first reading of this spin makes no tick.
  slotUnderPointer_ = -1;
  fortuneRb->AddTorque(torque);
}

// Called by the wheel body as it steps. `stopping_` is set on the first step slower than
// stopRotatingAt and lasts until the gates have closed in, so one spin starts one
// StopFortuneSpinIE. The rotation test keeps a wheel at rest from counting as a slow one.
void FortuneWheelManager::OnWheelStepped() {
  if (!fortuneRb || stopping_) return;
  TickPointer();
  if (IsFortuneRotating() && std::abs(fortuneRb->AngularVelocity()) < stopRotatingAt) {
    stopping_ = true;
    StartCoroutine(StopFortuneSpinIE());
  }
}

void FortuneWheelManager::TickPointer() {
  // Slots are counted against the wheel's rotation: with eight slots, a rotation of 90 is read as
  // 270, slot 6.
  const int slot = GetItemIndByDeg(static_cast<int>(currPrizeList.size()), 360 - Degrees0To360(fortuneRb->Rotation()));
  if (slot == slotUnderPointer_) return;
  const bool first = slotUnderPointer_ < 0;
  slotUnderPointer_ = slot;
  if (first || !pointer) return;
  platform::Sound::Get().Play("Wheel", "pointer_tick", 0.3f);
  // The pointer is knocked aside by the peg and falls back.
  Tweens::KillAll(pointer.get());
  // The side of the knock follows the wheel's direction.
  pointer->SetLocalRotation(fortuneRb->AngularVelocity() > 0 ? -14.0f : 14.0f);
  Tweens::LocalRotate(pointer.get(), 0, 0.12f);
}

// Stops the wheel, reads the prize from its angle, celebrates, pays, and draws the gates back in.
// The win text runs beside these steps, so its own wait does not delay the payment.
engine::Step FortuneWheelManager::StopFortuneSpinIE() {
  fortuneRb->SetAngularVelocity(0);
  if (currPrizeList.empty()) co_return;
  const float z = Degrees0To360(fortuneWheel ? fortuneWheel->LocalRotation() : 0);
  // The angle decides the prize here, not the slot that was aimed at, so what is paid matches what
  // the pointer shows.
  const int prize = GetPrize(GetItemIndByDeg(static_cast<int>(currPrizeList.size()), 360 - z));
  if (coinsVFX) coinsVFX->Play();
  auto& sound = platform::Sound::Get();
  sound.Play("Wheel", "fortune_win", kWheelVolume);
  EventController::WinPiggyCoins(prize);
  StartCoroutine(ShowWinTextIE(prize));
  const UserFortuneData* record = Record();
  // The coin drops only into a whole piggy bank; its waits add 3.3 seconds before the prize is
  // paid.
  if (record && !record->IsPiggyBroke()) {
    co_await engine::WaitSeconds(1.5);
    ShowPigSpecialCoin();
    co_await engine::WaitSeconds(1);
    sound.Play("Coins");
    co_await engine::WaitSeconds(0.8);
  }
  HandlePrize(prize);
  engine::Ref<FortuneWheelManager> self(this);
  // The flags are cleared when the gates finish moving, so no new spin or break can start during
  // these three seconds.
  ScaleGates(GATES_AJAR, 3, [self] {
    if (!self) return;
    SceneObjectExtension::SetActive(SpinVfx(self->fortuneWheelContainer), false);
    Show(self->pigSpecialCoin, false);
    self->currentlyAnimating = false;
    self->stopping_ = false;
    exitShown.Invoke(true);
  });
}

void FortuneWheelManager::ShowPigSpecialCoin() {
  if (!pigSpecialCoin) return;
  SceneObjectExtension::RemoveAllChildren(pigSpecialCoin.get());  // one from a spin cut short
  Show(pigSpecialCoin, true);
  if (pigCoinPrefab) engine::Instantiate(pigCoinPrefab, pigSpecialCoin.get());
}

engine::Step FortuneWheelManager::ShowWinTextIE(int prize) {
  if (!winTextAnim) co_return;
  SceneObject* text = winTextAnim->Find("text");
  // Falls back to the animated object itself when it has no "text" child.
  TextUtils::SetText(text ? text : winTextAnim.get(), "+" + std::to_string(prize), false);
  UIAnimationUtility::ScaleAppear(winTextAnim.get());
  co_await engine::WaitSeconds(2);
  Show(winTextAnim, false);
}

// --- the rules

int FortuneWheelManager::GetItemIndByDeg(int numOfItems, float degree) {
  if (numOfItems <= 0) return -1;
  // Each slot spans `sector` degrees centred on its own angle; the whole degree below `degree`,
  // moved by the half-slot's fraction, says which. The first whole degree counts as just below
  // zero, so 0 to 1 degrees still read as slot 0.
  const double sector = 360.0 / numOfItems, half = sector * 0.5;
  const double fraction = half - std::floor(half);
  const double d = std::floor(degree) == 0 ? -1.0 : degree;
  const double c = std::floor(d) + fraction;
  // With eight slots the sector is 45, half is 22.5 and the fraction 0.5. At 100 degrees c is
  // 100.5, and 78 / 45 rounds up to slot 2. At 350 it rounds up to 8, which the remainder turns
  // into slot 0.
  const int slot = static_cast<int>(std::ceil((c - half) / sector)) % numOfItems;
  // The remainder keeps its sign in C++: -30 degrees gives -1, which becomes slot 7 of eight.
  return slot < 0 ? slot + numOfItems : slot;
}

// With probabilities 0.2, 0.3 and 0.5, a u of 0.45 passes the first sum and stops at the second,
// 0.5. The order of the table therefore decides which range of u belongs to which value.
std::int32_t FortuneWheelManager::PickByProbability(const std::vector<RandomSelection>& selections, float u) {
  // How far below 1 a table of float probabilities may add up and still be whole.
  constexpr float kRounding = 1e-4f;
  float sum = 0;
  for (const RandomSelection& selection : selections) {
    sum += selection.probability;
    if (sum >= u) return selection.GetValue();
  }
  // A total of 0.99995 with u at 0.99998 gives the last value; a total of 0.9 with u at 0.95 gives
  // -1.
  if (!selections.empty() && sum >= 1 - kRounding) return selections.back().GetValue();
  return -1;
}

std::int32_t FortuneWheelManager::GetRandomValue(const std::vector<RandomSelection>& selections) {
  return PickByProbability(selections, std::uniform_real_distribution<float>(0, 1)(random_));
}

// `from` must not be greater than `to`, as the distribution requires. The generator is shared with
// GetRandomValue, so the order of calls to both decides what a given seed produces.
int FortuneWheelManager::RandomInt(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

}  // namespace lex
