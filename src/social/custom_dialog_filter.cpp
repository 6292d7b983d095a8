/*
 * Decides in two separate steps whether a dialog record can be shown: WhyUnfit looks at the record
 * alone and names the first fault, and Passes holds its filters against one player. An unset
 * filter, whether empty text, zero or false, lets the player through.
 */
#include "social/custom_dialog_filter.h"

namespace lex {

namespace {

bool Has(const std::optional<std::string>& text) { return text && !text->empty(); }

bool ContainsAny(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

bool PassesOS(const std::optional<std::string>& os, const PlayerFacts& player) {
  if (!Has(os)) return true;
  // The text may name several systems: "android, ios" passes on both. Only the three listed
  // spellings of each are found.
  if (player.isAndroid) return ContainsAny(*os, {"android", "Android", "ANDROID"});
  if (player.isIPhone) return ContainsAny(*os, {"ios", "iOS", "IOS"});
  return false;  // a named system is never this one
}

// Zero means no filter and is tested first, since a remainder by zero is undefined. A divisor of 3
// passes counts 0, 3 and 6.
bool Divides(std::int32_t divisor, int count) { return divisor == 0 || count % divisor == 0; }

}  // namespace

bool CustomDialogFilter::IsWebAddress(const std::string& address) {
  if (address.size() > kMaxAddressLength) return false;
  if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) return false;
  // Leaves only bytes 0x21 to 0x7E, so spaces, control characters and non-ASCII letters are
  // refused.
  for (unsigned char c : address)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

std::optional<std::string> CustomDialogFilter::WhyUnfit(const CustomDialog& record) {
  if (!Has(record.title)) return "it has no title";
  // The size is in bytes, so 100 allows only 50 Hebrew letters.
  if (record.title->size() > kMaxTitleLength) return "its title is longer than " + std::to_string(kMaxTitleLength);
  if (!Has(record.image)) return "it has no picture";
  if (!IsWebAddress(*record.image)) return "its picture is not an http or https address";
  if (Has(record.icon) && !IsWebAddress(*record.icon)) return "its icon is not an http or https address";
  return std::nullopt;
}

bool CustomDialogFilter::Passes(const CustomDialog& record, const PlayerFacts& player) {
  if (!record.show || !PassesOS(record.os, player)) return false;
  if (Has(record.newLand)) {
    // Without a callback the island is empty and cannot equal newLand, which is known to hold text
    // here.
    const std::string island = player.currentIsland ? player.currentIsland() : std::string();
    if (island != *record.newLand || !player.isFirstLevelOnIsland || !player.isFirstLevelOnIsland()) return false;
  }
  if (record.showOnlyToVIP && !player.isVIP) return false;
  if (record.hideFromVIP && player.isVIP) return false;
  if (record.showWhenLevel != 0 && record.showWhenLevel != player.level) return false;
  // The limit itself is excluded: 100 passes a player with 99 coins but not one with 100.
  if (record.showWhenCoinsUnder != 0 && !(static_cast<float>(record.showWhenCoinsUnder) > player.coins)) return false;
  if (record.showWhenAboveLevel != 0 && !(record.showWhenAboveLevel < player.level)) return false;
  if (!Divides(record.moduloTimes, player.seenPromotionTimes)) return false;
  if (!Divides(record.questionWrongTimes, player.questionWrongTimes)) return false;
  if (Has(record.onlyVersion) && *record.onlyVersion != player.appVersion) return false;
  return true;
}

}  // namespace lex
