#include "app/app_debug_hooks.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "offers/store_dialog.h"
#include "puzzle/level_play_dialogs.h"
#include "social/social_dialogs.h"
#include "ui/screen_controller.h"
#include "engine/resources.h"
#include "platform/debug_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

using Arguments = std::vector<std::string>;

std::string OpenScreenHook(const Arguments& args) {
  if (!ScreenController::instance) return "there is no screen controller";
  if (args.size() != 1) return "open_screen takes one screen name";
  for (int i = 0; i < 4; ++i) {
    auto screen = static_cast<ScreenController::Screens>(i);
    if (ScreenController::ScreenName(screen) == args[0]) {
      ScreenController::instance->OpenScreen(screen);
      return "";
    }
  }
  return "no screen \"" + args[0] + "\"";
}

// The dialogs of the social subsystem and the store: "options", "leaderboard", "vip_leaderboard",
// "level_leaderboard LEVEL", "report", "invite LINK", "rate", "store"; false for another kind.
bool ShowSocialDialog(const Arguments& args, std::string* error) {
  const std::string& kind = args[0];
  const bool takesArgument = kind == "level_leaderboard" || kind == "invite";
  if (args.size() != (takesArgument ? 2u : 1u)) {
    *error = takesArgument ? kind + " takes one more word" : "show_dialog takes one dialog kind";
    return kind == "options" || kind == "leaderboard" || kind == "vip_leaderboard" || takesArgument ||
           kind == "report" || kind == "rate" || kind == "store";
  }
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
  if (std::string error; ShowSocialDialog(args, &error)) return error;
  if (args.size() != 1) return "show_dialog takes one dialog kind";
  auto text = [](const char* key) { return TextUtils::GetLocalText(key); };
  const std::string& kind = args[0];
  if (kind == "general") {
    dialogs->GeneralDialog(text("QUIT_GAME_TITLE"), text("SURE_QUIT_GAME"), false, [] {}, [] {}, text("PLAY"),
                           text("QUIT"));
  } else if (kind == "zorel") {
    dialogs->OpenZorelDialog("ZOREL_LEVEL_0", true, [] {});
  } else if (kind == "success") {
    dialogs->SuccessDialog(text("SUCCESS_DIALOG_TITLE"), text("REPORT_SENT"));
  } else if (kind == "loading") {
    dialogs->LoadingDialog();
  } else if (kind == "promotion") {
    engine::Runtime* runtime = engine::Runtime::Current();
    dialogs->PromotionDialog(FormatText(text("GIFT_TITLE"), {"3"}), runtime->Assets().GetSprite("UI/Items/coins_w_effect"),
                             text("A_LITTLE_GIFT"), 50, std::nullopt, std::nullopt, std::nullopt, text("GET"));
  } else {
    return "no dialog kind \"" + kind + "\"";
  }
  return "";
}

}  // namespace

void RegisterAppDebugHooks() {
  platform::DebugHooks::Register("open_screen", OpenScreenHook);
  platform::DebugHooks::Register("show_dialog", ShowDialogHook);
}

}  // namespace lex
