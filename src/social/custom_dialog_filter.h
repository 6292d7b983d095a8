// Which server-defined dialogs a player may see: the filters of a CustomDialog record read
// against what is known of the player and the device, and the check that a record is fit to
// show at all (a title, a picture address of http or https, texts of a sane length). Pure
// functions of their arguments; the island is asked only of records that name one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "backend/custom_dialog.h"

namespace lex {

struct PlayerFacts {
  bool isVIP = false;
  int level = 1;  // one-based, as LevelController.GetLevel
  float coins = 0;
  int seenPromotionTimes = 0;
  int questionWrongTimes = 0;
  std::string appVersion;
  bool isAndroid = false;
  bool isIPhone = false;
  // The player's island, and whether the player stands on its first level.
  std::function<std::string()> currentIsland;
  std::function<bool()> isFirstLevelOnIsland;
};

class CustomDialogFilter {
 public:
  CustomDialogFilter() = delete;

  static constexpr size_t kMaxTitleLength = 100;
  static constexpr size_t kMaxAddressLength = 2048;

  // Why the record cannot be shown whatever the player, or nothing when it can.
  static std::optional<std::string> WhyUnfit(const CustomDialog& record);
  // Whether every filter of the record lets the player see it.
  static bool Passes(const CustomDialog& record, const PlayerFacts& player);
  static bool IsWebAddress(const std::string& address);
};

}  // namespace lex
