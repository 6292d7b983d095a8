/*
 * Connects the fortune area's components to scene loading and adds a debug command.
 * RegisterFortuneComponents pairs kind names with component types and, where a type has scene
 * fields, with a reader that fills them in. FortuneRecordHook checks its arguments, edits a copy
 * of the player's fortune record and hands the copy back to the settings.
 */
#include "fortune/fortune_components.h"

#include <charconv>
#include <string>
#include <vector>

#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "engine/world/animator.h"
#include "engine/world/particle_system.h"
#include "fortune/after_anim_actions.h"
#include "fortune/collision.h"
#include "fortune/fortune_wheel_manager.h"
#include "fortune/spin_button.h"
#include "fortune/wheel_body.h"
#include "platform/debug_hooks.h"
#include "player/common_data.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"

namespace lex {

namespace {

// The returned setter holds a reference to the field, so the component must still exist when the
// setter is called.
auto ObjectInto(engine::Ref<engine::SceneObject>& field) {
  return [&field](engine::SceneObject* object) { field = object; };
}

void ReadFortuneWheelManager(FortuneWheelManager& c, engine::FieldReader& f) {
  f.Object("spinButton", ObjectInto(c.spinButton));
  f.Object("fortuneWheelContainer", ObjectInto(c.fortuneWheelContainer));
  f.Object("fortuneWheel", ObjectInto(c.fortuneWheel));
  f.Object("fortuneItems", ObjectInto(c.fortuneItems));
  c.regularWheelSprite = f.SpriteField("regularWheelSprite");
  f.ComponentRef("fortuneRb", c.fortuneRb);
  f.Object("heavenGates", ObjectInto(c.heavenGates));
  f.Object("piggyBank", ObjectInto(c.piggyBank));
  c.brokenPiggySprite = f.SpriteField("brokenPiggySprite");
  f.ComponentRef("fortuneWheelAnimator", c.fortuneWheelAnimator);
  f.Object("winTextAnim", ObjectInto(c.winTextAnim));
  f.ComponentRef("coinsVFX", c.coinsVFX);
  f.Object("pigSpecialCoin", ObjectInto(c.pigSpecialCoin));
  c.pigCoinPrefab = f.TemplateField("pigCoinPrefab");
  f.Object("pointer", ObjectInto(c.pointer));
  c.stopRotatingAt = f.Float("stopRotatingAt", c.stopRotatingAt);
}

// Accepts the text when the whole of it is a number in int range: "12" and "-3" pass, while "12x"
// and "+5" fail. After "12x" `out` already holds 12, so callers must not use it on failure.
bool ParseInt(const std::string& text, int& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// Sets the fortune record (loading the settings first when nothing has), as the area shows it
// when it next opens: "fortune_record SPINS PIGGY_COINS [USED] [broken]", USED being the spins
// used so far (which of the scripted first prizes comes next).
std::string FortuneRecordHook(std::vector<std::string> args) {
  // The word is taken off the end first, so the numbers can be counted by themselves: "10 250 3
  // broken" leaves 10 spins, 250 coins and 3 used.
  const bool broken = !args.empty() && args.back() == "broken";
  if (broken) args.pop_back();
  // With -1 kept, or a negative number given, the stored count of used spins stays as it was.
  int spins = 0, piggyCoins = 0, used = -1;
  if (args.size() < 2 || args.size() > 3 || !ParseInt(args[0], spins) || !ParseInt(args[1], piggyCoins) ||
      (args.size() == 3 && !ParseInt(args[2], used)))
    return "fortune_record takes the spins, the piggy bank's coins, optionally the spins used and \"broken\"";
  if (!CommonData::settingsPrefs) CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  // A copy: the edits below reach the settings when it is set as a whole.
  UserFortuneData record = CommonData::settingsPrefs->GetUserFortuneData();
  record.SetFortuneSpins(spins);
  record.SetPiggyCoinsNum(piggyCoins);
  record.SetIsPiggyBroke(broken);
  if (used >= 0) record.SetTotalSpinsFromStart(used);
  CommonData::settingsPrefs->SetUserFortuneData(record);
  return "";
}

}  // namespace

void RegisterFortuneComponents(engine::ComponentRegistry& registry) {
  registry.Register<FortuneWheelManager>("FortuneWheelManager", ReadFortuneWheelManager);
  registry.Register<WheelBody>("WheelBody", [](WheelBody& c, engine::FieldReader& f) {
    c.inertia = f.Float("inertia", c.inertia);
    c.angularDrag = f.Float("angularDrag", c.angularDrag);
    c.stepsPerSecond = f.Float("stepsPerSecond", c.stepsPerSecond);
    c.clockwise = f.Bool("clockwise", c.clockwise);
  });
  // SpinButton and Collision have no scene fields to read, so they are registered without a
  // reader.
  registry.Register<SpinButton>("SpinButton");
  registry.Register<Collision>("Collision");
  registry.Register<AfterAnimActions>("AfterAnimActions", [](AfterAnimActions& c, engine::FieldReader& f) {
    c.destroyAfter = f.Float("destroyAfter", c.destroyAfter);
    c.shrinkTime = f.Float("shrinkTime", c.shrinkTime);
  });
  platform::DebugHooks::Register("fortune_record", FortuneRecordHook);
}

}  // namespace lex
