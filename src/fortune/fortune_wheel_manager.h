// FortuneWheelManager: the fortune area's wheel of eight coin prizes behind the heavenly gates,
// and the piggy bank. A spin costs one of the player's spins, aims at a slot chosen in advance
// (SpinButton), pushes the wheel's physical body with the torque of that slot and lets it run
// down; the prize is read back from the angle where it stopped. While the piggy bank is intact
// prizes go into it; the player may break it to take its coins, and from then on prizes go
// straight to the coins.
//
// A spin is recorded with its payment, so one cut short (the player left the area, the game
// closed) is paid when the area next opens, and never twice. The HUD hears through
// `exitShown` when its exit button must hide (while the wheel turns) and show again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/sprite.h"
#include "engine/step.h"
#include "engine/template.h"
#include "ui/game_behaviour.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace lex {

class UserFortuneData;
class WheelBody;

struct RandomSelection {
  std::int32_t value = 0;
  float probability = 0;
  std::int32_t GetValue() const { return value; }
};

class FortuneWheelManager : public engine::ComponentOf<FortuneWheelManager, GameBehaviour>,
                            public SingleInstance<FortuneWheelManager> {
 public:
  std::string KindName() const override { return "FortuneWheelManager"; }

  // --- scene values
  engine::Ref<engine::SceneObject> spinButton;             // animator trigger "click"
  engine::Ref<engine::SceneObject> fortuneWheelContainer;  // the wheel group, holds "spin_vfx"
  engine::Ref<engine::SceneObject> fortuneWheel;
  engine::Ref<engine::SceneObject> fortuneItems;  // the slots in wheel order: "prize_text", "coins_icon"
  engine::Sprite regularWheelSprite;
  engine::Ref<WheelBody> fortuneRb;
  engine::Ref<engine::SceneObject> heavenGates;
  engine::Ref<engine::SceneObject> piggyBank;  // "piggy_coins", a button that breaks it
  engine::Sprite brokenPiggySprite;             // the piggy bank as it breaks
  engine::Ref<engine::Animator> fortuneWheelAnimator;  // trigger "open"
  engine::Ref<engine::SceneObject> winTextAnim;  // its "text" shows the prize
  engine::Ref<engine::ParticleSystem> coinsVFX;
  engine::Ref<engine::SceneObject> pigSpecialCoin;  // holds the coin that drops into the piggy bank
  engine::Template pigCoinPrefab;                   // that coin: it goes when it reaches the slot
  engine::Ref<engine::SceneObject> pointer;  // nods as each slot passes under it
  std::optional<float> startWheelRotation;

  std::vector<std::int32_t> coinItems{25, 100, 250, 350, 500, 750, 1500, 2000};
  std::vector<std::int32_t> currPrizeList;

  static constexpr float WHOLE_SPIN_FORCE = 238;
  static constexpr float FORCE_PER_IND = 28;
  static constexpr std::int32_t NUMBER_OF_SPINS = 5;
  float stopRotatingAt = 40;  // degrees per second
  bool currentlyAnimating = false;

  // The gates' scale while they stand ajar around the wheel, and wide open.
  static constexpr float GATES_AJAR = 3;
  static constexpr float GATES_OPEN = 3.76f;

  void Awake() override;
  void RemapReferences(const engine::ObjectMap& map) override;
  void OnEnable() override;
  void OnDisable() override;

  // --- the area
  void Init();
  void InitUserData(const UserFortuneData& data);
  void InitWheelItems(const std::vector<std::int32_t>& itemsValues, bool showIcons);
  void SetFortuneItem(engine::SceneObject* item, int number, bool showIcon);

  // --- spinning
  void Spin(int itemInd);
  bool IsFortuneRotating() const;
  // The torque that brings the wheel to rest on slot `itemInd`.
  static float TorqueFor(int itemInd);

  // --- prizes
  int GetPrize(int prizeInd) const;
  void HandlePrize(int prizeVal);
  void AddCoinsToPig(int coins);
  void SetPigCoins(int coins);
  // Asks the player, then breaks an intact piggy bank that holds coins and pays them out.
  void AskToBreakPiggyBank();
  void BreakPiggyBank();

  // The slot under the pointer at `degree` (360 minus the wheel's rotation), for `numOfItems`
  // equal slots; -1 for no slots.
  static int GetItemIndByDeg(int numOfItems, float degree);
  // The value whose running probability first reaches u (uniform in [0, 1]); when the table's
  // total falls short of 1 only by float rounding, the last entry takes the remainder; -1
  // when it truly falls short.
  static std::int32_t PickByProbability(const std::vector<RandomSelection>& selections, float u);
  std::int32_t GetRandomValue(const std::vector<RandomSelection>& selections);
  int RandomInt(int from, int to);  // both included
  void SeedRandom(std::uint32_t seed) { random_.seed(seed); }

  // False while the wheel turns (the exit must not show), true once a spin has ended.
  static inline engine::Event<bool> exitShown;

 private:
  UserFortuneData* Record() const;
  void SaveRecord();
  void ResetArea();
  engine::Step OpenAreaIE();
  engine::Step SpinAnimationIE(int itemInd);
  void OnWheelStepped();
  engine::Step StopFortuneSpinIE();
  engine::Step ShowWinTextIE(int prize);
  engine::Step BreakPiggyBankIE();
  void PayUnpaidSpin();
  void ShowPigSpecialCoin();
  void ShowPiggyBank(bool shown);
  void TickPointer();
  void ScaleGates(float to, float seconds, std::function<void()> then = nullptr);

  engine::StepHandle piggyCounting_;
  engine::Sprite intactPiggySprite_;
  engine::Vec3 piggyScale_{1, 1, 1};
  bool stopping_ = false;
  int slotUnderPointer_ = -1;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace lex
