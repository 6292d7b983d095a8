// SocialDialogs: the dialogs of the player's account, settings and social features, built on
// the dialog framework (DialogController): the options dialog with its five rows (account,
// Facebook, sound, vibration, reminders), the pages of rows other subsystems add under them and
// a way to write to us, the openers of the three
// leaderboards, the report dialog through which players write to the operators, the invite
// dialog that shares an invitation link, the rate dialog with its stars, and the dialogs the
// operators define on the server ("CustomDialogs"), filtered on the device and shown one after
// another. Each opens on the scene's DialogController and does nothing without one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/custom_dialog.h"
#include "engine/event.h"

namespace engine {
class SceneObject;
}

namespace lex {

class SocialDialogs {
 public:
  SocialDialogs() = delete;

  // Report texts longer than this are refused with a message, before anything is sent.
  static constexpr size_t kMaxReportLength = 1000;

  // --- options
  // One row of the options dialog: `text` is read each time the dialog opens, so a switch shows
  // its state; `onTap` gets `refresh`, which closes the dialog and opens it again on the same page.
  struct OptionsRow {
    std::function<std::string()> text;
    std::function<void(const std::function<void()>& refresh)> onTap;
  };
  // A page of rows reached from a row under the main rows; `titleKey` names that row and the
  // page's title. Its exit leads back to the main rows.
  struct OptionsPage {
    std::string titleKey;
    std::function<std::vector<OptionsRow>()> rows;
  };
  // The pages other subsystems add when the game is wired, in the order they are shown.
  static inline std::vector<OptionsPage> optionsPages;

  // The main rows, or the rows of the page whose `titleKey` is `page`.
  static void OptionsDialog(const std::string& page = "");
  static void AddOptionDialogRow(engine::SceneObject* grid, const std::string& rowText,
                                 std::function<void()> rowCallback);

  // --- leaderboards: `sortBy` containing "VIP" is the VIP board; a level of 0 or more is that
  // level's board of completion times.
  static void OpenLeaderboard(const std::string& sortBy, int level = -1);
  static void OpenUserLeaderboard(const std::string& sortBy) { OpenLeaderboard(sortBy, -1); }
  static void NotVIPDialog();

  // --- report, invite, rate
  static void OpenReportDialog();
  // Nothing for an empty link; the "ERROR_LINK" text is told as an error, not shared.
  static void OpenInviteDialog(const std::string& link);
  // Nothing once the player has rated.
  static void OpenRateDialog();
  static void FillStar(engine::SceneObject* star, engine::SceneObject* sendButton = nullptr);
  // `starRate`: the index of the star chosen (0 for one star).
  static void SendRating(int starRate);

  // --- the operators' dialogs
  // Automatic: every record of CommonData::customDialogs that passes its filters, each at most
  // once per run; otherwise `customDialogData` alone (the HUD's promotion icon). `callback`
  // runs once the dialog is up, or once it turned out it cannot be shown.
  static void OpenCustomDialog(bool isAutomaticShow, std::optional<CustomDialog> customDialogData = std::nullopt,
                               std::function<void()> callback = nullptr);
  // A server dialog was shown for the first time in this run: the HUD adds its icon.
  static inline engine::Event<const CustomDialog&> customDialogShown;
};

}  // namespace lex
