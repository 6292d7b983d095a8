/*
 * Lets a script open a screen or dialog by name through two registered hooks. Each hook takes a
 * list of words and answers with an empty string on success or a message that says what was wrong.
 * show_dialog tries the social and store dialogs first, then looks the word up in a table of
 * openers. Most openers use sample texts and numbers, while some take the level on the board and
 * do nothing when it is missing.
 */
#include "app/app_debug_hooks.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "engine/runtime.h"
#include "offers/store_dialog.h"
#include "platform/adverts.h"
#include "platform/debug_hooks.h"
#include "puzzle/board_ui.h"
#include "puzzle/level_controller.h"
#include "puzzle/level_play_dialogs.h"
#include "social/notification_banner.h"
#include "social/social_dialogs.h"
#include "ui/dialog_controller.h"
#include "ui/screen_controller.h"
#include "ui/ui_animation_utility.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

using Arguments = std::vector<std::string>;

std::string OpenScreenHook(const Arguments& args) {
  if (!ScreenController::instance) return "there is no screen controller";
  if (args.size() != 1) return "open_screen takes one screen name";
  // Walks the enum values 0 to 3 and compares their names, so the bound has to grow with
  // ScreenController::Screens. The match is exact, including case.
  for (int i = 0; i < 4; ++i) {
    auto screen = static_cast<ScreenController::Screens>(i);
    if (ScreenController::ScreenName(screen) == args[0]) {
      ScreenController::instance->OpenScreen(screen);
      return "";
    }
  }
  return "no screen \"" + args[0] + "\"";
}

std::string Text(const char* key) { return TextUtils::GetLocalText(key); }

// Gives null when no runtime is current, so a picture may be missing from the dialog that asked
// for it.
engine::Sprite UiPicture(const std::string& key) {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? runtime->Assets().GetSprite(key) : nullptr;
}

// The level on the board, or the player's current map level.
LevelPtr ShownLevel() {
  // The board's level comes first, so a dialog opened during play shows what is on the board. The
  // result is null when there is neither a board level nor a level controller.
  if (BoardUI::instance && BoardUI::instance->currLevel) return BoardUI::instance->currLevel;
  return LevelController::instance ? LevelController::instance->GetLevelSO(-1, false) : nullptr;
}

// Every template that can be opened for a look, by kind; each opens as the game opens it.
const std::map<std::string, std::function<void(DialogController&)>>& DialogKinds() {
  // Built once, at the first call. The texts and pictures are fetched inside the lambdas, so each
  // opening gets the current ones.
  static const std::map<std::string, std::function<void(DialogController&)>> kinds = {
      {"general", [](DialogController& d) {
         // The two empty handlers stand in for the game's own, so pressing a button here carries
         // out no action of the game.
         d.GeneralDialog(Text("QUIT_GAME_TITLE"), Text("SURE_QUIT_GAME"), false, [] {}, [] {}, Text("PLAY"), Text("QUIT"));
       }},
      {"zorel", [](DialogController& d) { d.OpenZorelDialog("ZOREL_LEVEL_0", true, [] {}); }},
      {"success", [](DialogController& d) { d.SuccessDialog(Text("SUCCESS_DIALOG_TITLE"), Text("REPORT_SENT")); }},
      {"loading", [](DialogController& d) { d.LoadingDialog(); }},
      {"promotion", [](DialogController& d) {
         d.PromotionDialog(FormatText(Text("GIFT_TITLE"), {"3"}), UiPicture("UI/Items/coins_w_effect"), Text("A_LITTLE_GIFT"),
                           50, std::nullopt, std::nullopt, std::nullopt, Text("GET"));
       }},
      {"almost", [](DialogController& d) { d.GeneralDialog(Text("ALMOST"), Text("ALMOST_FIND"), true); }},
      {"level", [](DialogController&) { LevelPlayDialogs::OpenLevelDialog(LevelController::GetLevel(), nullptr); }},
      {"level_start", [](DialogController& d) {
         // The dialog is a coroutine and needs an owner to run it; the dialog controller serves as
         // that.
         d.StartCoroutine(LevelPlayDialogs::LevelDialogIE(Text("LEVEL_TITLE") + std::string(" 9"), Text("PROVERB"),
                                                          engine::Color{1, 0.83f, 0.58f, 1},
                                                          FormatText(Text("LEVEL_DIALOG_WORDS"), {"3"})));
       }},
      {"level_complete", [](DialogController&) { LevelPlayDialogs::LevelCompleteDialog(42.5f, 36, nullptr); }},
      {"enlarged_image", [](DialogController& d) {
         // Falls back to a fixed picture when there is no board, no level or no image name, so
         // this kind can be looked at from outside a level too.
         LevelPtr level = ShownLevel();
         if (BoardUI::instance && level && !level->levelImage.empty()) BoardUI::instance->EnlargeImage(level->levelImage);
         else d.EnlargedImageDialog(UiPicture("UI/Items/coins_w_effect"));
       }},
      {"enlarge_image_tutorial", [](DialogController&) {
         // The tutorial is opened even when no board picture is found; it is then given null.
         engine::SceneObject* screen = BoardUI::instance ? BoardUI::instance->GetBoardItem(BoardUI::BoardItems::ScreenContainer) : nullptr;
         LevelPlayDialogs::EnlargeImageTutorial(screen ? screen->Find("screen_image") : nullptr);
       }},
      {"brain", [](DialogController&) { LevelPlayDialogs::BrainDialog(); }},
      {"meaning", [](DialogController&) {
         LevelPtr level = ShownLevel();
         // Both lists are tested because the card takes the first entry of each.
         if (level && !level->words.empty() && !level->wordMeanings.empty())
           LevelPlayDialogs::WordMeaningCard(level->words[0], level->wordMeanings[0]);
       }},
      {"multiplier", [](DialogController&) {
         // Runs on UIAnimationUtility's own coroutines, and shows nothing if that instance is
         // missing.
         if (UIAnimationUtility::instance)
           UIAnimationUtility::instance->StartCoroutine(UIAnimationUtility::instance->ShowMultiplierAnimIE(3));
       }},
      {"notification", [](DialogController&) { NotificationBanner::Show(Text("LEVEL_AVAILABLE_TITLE"), Text("LEVEL_AVAILABLE_DESC")); }},
      {"house_advert", [](DialogController&) { platform::Adverts::Get().ShowInterstitial(); }},
  };
  return kinds;
}

// The dialogs of the social subsystem and the store: "options", "leaderboard", "vip_leaderboard",
// "level_leaderboard LEVEL", "report", "invite LINK", "rate", "store"; false for another kind.
bool ShowSocialDialog(const Arguments& args, std::string* error) {
  // args must not be empty; ShowDialogHook checks that before calling.
  const std::string& kind = args[0];
  const bool takesArgument = kind == "level_leaderboard" || kind == "invite";
  // The two kinds with an argument need two words, the rest one. "invite" alone has 1 word instead
  // of 2, so the error becomes "invite takes one more word" and the result is true.
  if (args.size() != (takesArgument ? 2u : 1u)) {
    *error = takesArgument ? kind + " takes one more word" : "show_dialog takes one dialog kind";
    // True means that the kind belongs here, even though the word count was wrong, so the caller
    // reports the error. For "general x" the result is false and the caller goes on with its own
    // checks.
    return kind == "options" || kind == "leaderboard" || kind == "vip_leaderboard" || takesArgument ||
           kind == "report" || kind == "rate" || kind == "store";
  }
  // The level after "level_leaderboard" goes through atoi, so a word that is not a number becomes
  // 0.
  if (kind == "options") SocialDialogs::OptionsDialog();
  else if (kind == "leaderboard") SocialDialogs::OpenUserLeaderboard("General");
  else if (kind == "vip_leaderboard") SocialDialogs::OpenUserLeaderboard("VIP");
  else if (kind == "level_leaderboard") LevelPlayDialogs::OpenLevelLeaderboard(std::atoi(args[1].c_str()));
  else if (kind == "report") SocialDialogs::OpenReportDialog();
  else if (kind == "invite") SocialDialogs::OpenInviteDialog(args[1]);
  else if (kind == "rate") SocialDialogs::OpenRateDialog();
  else if (kind == "store") StoreDialog::Open();
  else return false;
  return true;
}

std::string ShowDialogHook(const Arguments& args) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return "there is no dialog controller";
  if (args.empty()) return "show_dialog takes one dialog kind";
  // A true result ends the hook either way: error is still empty if the dialog was opened, and
  // holds the message if not. On false the text is dropped with the variable's scope.
  if (std::string error; ShowSocialDialog(args, &error)) return error;
  // The count is checked again because ShowSocialDialog returns false for an unknown kind whatever
  // the number of words.
  if (args.size() != 1) return "show_dialog takes one dialog kind";
  auto kind = DialogKinds().find(args[0]);
  if (kind == DialogKinds().end()) {
    std::string known;
    // The map iterates in key order, so the names come out sorted; the comma goes before each name
    // but the first.
    for (const auto& [name, open] : DialogKinds()) known += (known.empty() ? "" : ", ") + name;
    return "no dialog kind \"" + args[0] + "\" (known: " + known + ")";
  }
  kind->second(*dialogs);
  return "";
}

}  // namespace

void RegisterAppDebugHooks() {
  platform::DebugHooks::Register("open_screen", OpenScreenHook);
  platform::DebugHooks::Register("show_dialog", ShowDialogHook);
}

}  // namespace lex
