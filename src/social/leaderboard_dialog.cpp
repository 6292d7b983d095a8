/*
 * Fills the leaderboard dialog page by page, for the general and VIP boards (`level` below 0) or
 * for the best players of one level. InitStore wires the buttons and tabs and starts
 * SetLeaderboard, which fetches a page, skips players already listed and adds a row for each of
 * the others. The entry lists set the numbering: a row's position is the size of its list after
 * the entry was added. Rows are reused when a board is loaded afresh, so filling one must
 * overwrite everything its last player left. The row code relies on the load-more button being the
 * grid's last child, and `loading_` keeps the buttons from starting a second fetch during one.
 */
#include "social/leaderboard_dialog.h"

#include <algorithm>
#include <map>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/text.h"
#include "platform/web_requests.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "social/custom_dialog_filter.h"
#include "social/social_dialogs.h"
#include "social/social_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/remap.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

using engine::Ref;
using engine::SceneObject;

const char* kLoadMore = "loadmore_button";
// The top edge of the list, below the dialog's top: under the board tabs, or under the ribbon alone.
constexpr float kListTopUnderTabs = -300, kListTopUnderRibbon = -190;

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

void Show(SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// The picture each row's image waits for, so that a row reused for another player never takes
// the picture that was on its way for the one before.
std::map<const SceneObject*, std::string>& AwaitedPictures() {
  // One map for the whole process, keyed by the image object. FillCommon writes an entry before a
  // download starts; PictureIE removes it when the awaited picture arrives.
  static std::map<const SceneObject*, std::string> awaited;
  return awaited;
}

// The address is taken by value because the coroutine outlives the call that started it.
engine::Step PictureIE(Ref<SceneObject> picture, std::string url) {
  platform::HttpRequest request;
  request.url = url;
  platform::HttpResponse response = co_await platform::Web::Get().Send(std::move(request));
  // During the download the row may have been destroyed or given to another player. If it waited
  // for A and now waits for B, the answer for A stops here and B's entry stays. A missing entry
  // reads as an empty text, which never matches, since FillCommon starts no download for an empty
  // address.
  if (!picture || AwaitedPictures()[picture.get()] != url) co_return;
  AwaitedPictures().erase(picture.get());
  engine::Sprite sprite = engine::MakeSprite(url, std::vector<unsigned char>(response.body.begin(), response.body.end()));
  if (!sprite) {
    engine::LogInfo("leaderboard", "no picture came from " + url + ": the default picture stays");
    co_return;
  }
  SpriteUtils::SetImage(picture.get(), sprite, false);
}

// The same player: by player key when both entries have one, else by name.
template <class Entry>
bool SameEntry(const Entry& a, const Entry& b) {
  // When only one of the two has a key they count as different players, even under the same name.
  if (!a.userId.empty() && !b.userId.empty()) return a.userId == b.userId;
  return a.userId.empty() == b.userId.empty() && a.username == b.username;
}

// Destroys the rows past the first `keep`, never the last child (the load-more button).
void TrimRows(SceneObject* list, size_t keep) {
  // With five rows, the button and `keep` 3, this destroys children 4 and 3 and leaves the button
  // at 5. Going downwards keeps the remaining indices valid if a child leaves the list at once.
  // The cast keeps the comparison signed: an empty list starts at -2 and ends immediately.
  for (int i = list->ChildCount() - 2; i >= static_cast<int>(keep); --i) engine::Destroy(list->Child(i));
}

// Adds the rows of the entries not listed yet; answers how many entries the page held.
template <class Entry, class Add>
size_t ShowPage(SceneObject* list, std::optional<std::vector<Entry>>& page, std::vector<Entry>& listed,
                bool isFirstTime, Add add) {
  // No page means the request brought nothing; existing rows are left for the caller to deal with.
  if (!page || !list) return 0;
  if (isFirstTime) TrimRows(list, page->size());
  // `add` appends to `listed`, so the check also catches a player who appears twice within this
  // same page.
  for (const Entry& entry : *page)
    if (std::none_of(listed.begin(), listed.end(), [&](const Entry& e) { return SameEntry(e, entry); })) add(entry);
  // Counts skipped duplicates too: the caller judges the end of the board by the length of the
  // page, not by the rows added.
  return page->size();
}

}  // namespace

void LeaderboardDialog::RemapReferences(const engine::ObjectMap& map) { grid = Remapped(grid, map); }

void LeaderboardDialog::InitStore(bool isFirstTime, const std::string& type, int level, std::function<void()> OnExit) {
  // Kept so that SwitchBoard can pass the same exit action when it sets the dialog up again.
  onExit_ = OnExit;
  SceneObjectExtension::AddButtonListener(Object()->Find("exit_butt"), OnExit, true);
  SceneObject* loadMore = grid ? grid->Find(kLoadMore) : nullptr;
  if (loadMore) {
    TextUtils::SetText(loadMore->Find("text"), Localized("LOAD_MORE"));
    Ref<LeaderboardDialog> self(this);
    SceneObjectExtension::AddButtonListener(
        loadMore,
        [self, type, level] {
          // The reference is tested because the click may come after the dialog is gone, and
          // `loading_` because a second fetch would add to the same lists while the first is still
          // waiting.
          if (self && !self->loading_) self->StartCoroutine(self->SetLeaderboard(self->grid, false, type, level));
        },
        true);
  }
  StartCoroutine(SetLeaderboard(grid, isFirstTime, type, level));
  // Only the general and VIP boards grow; a level's board stays at its first page.
  Show(loadMore, level < 0);
  TextUtils::SetText(Object()->Find("ribbon/title_text"),
                     level < 0 ? Localized("LEADERBOARD_TITLE")
                               : FormatText(Localized("LEVEL_TOP_5"), {std::to_string(level)}));
  SetUpTabs(type, level);
}

void LeaderboardDialog::SetUpTabs(const std::string& type, int level) {
  SceneObject* tabs = Object()->Find("tabs");
  Show(tabs, level < 0);
  // A level's board has no tabs: its list starts right under the ribbon.
  if (SceneObject* list = Object()->Find("list"); list && list->HasRect()) {
    engine::RectLayout& layout = list->Layout();
    // Only the top edge moves: without tabs the list starts at -190 instead of -300, which makes
    // it 110 units taller.
    layout.SetOffsets(layout.OffsetMin(), {layout.OffsetMax().x, level < 0 ? kListTopUnderTabs : kListTopUnderRibbon});
  }
  if (!tabs) return;
  SceneObjectExtension::FaceReadingDirection(tabs);
  const bool vipShown = type.find("VIP") != std::string::npos;
  Ref<LeaderboardDialog> self(this);
  for (const std::string board : {"General", "VIP"}) {
    SceneObject* tab = tabs->Find(board == "VIP" ? "vip_tab" : "general_tab");
    if (!tab) continue;
    // True when both sides agree: on the general board `vipShown` is false, which matches
    // "General" and not "VIP". The chosen tab ignores clicks.
    const bool chosen = vipShown == (board == "VIP");
    Show(tab->Find("chosen"), chosen);
    TextUtils::SetText(tab->Find("text"), Localized(board == "VIP" ? "VIP" : "LEADERBOARD_TITLE"));
    SceneObjectExtension::AddButtonListener(
        tab,
        [self, board, chosen] {
          if (self && !chosen && !self->loading_) self->SwitchBoard(board);
        },
        true);
  }
}

void LeaderboardDialog::SwitchBoard(const std::string& type) {
  const bool vip = type.find("VIP") != std::string::npos;
  // The check comes before anything is saved or reloaded, so a player without VIP gets the notice
  // and keeps the current board.
  if (vip && !(CommonData::dbUser && CommonData::dbUser->IsVIP())) return SocialDialogs::NotVIPDialog();
  Ref<LeaderboardDialog> self(this);
  std::function<void()> onExit = onExit_;
  // The board is loaded only after the save of the player's own entry has finished. The result of
  // the save is not looked at, so a failed save still switches the board.
  PlayerAPI::SaveUserLeaderboardRemotly(vip).ContinueWith([self, type, onExit](const engine::Task<bool>&) {
    if (self) self->InitStore(true, type, -1, onExit);
  });
}

engine::Step LeaderboardDialog::SetLeaderboard(Ref<SceneObject> list, bool isFirstTime, std::string type, int level) {
  Ref<DialogController> dialogs = DialogController::instance;
  if (!list || !dialogs) co_return;
  if (isFirstTime) {
    // Both lists are emptied, not just the one about to be filled: numbering and the duplicate
    // check start over, and the empty-board test at the end looks at both.
    leaderboardUsers.clear();
    levelLeaderboardUsers.clear();
    ShowEmptyText(false);
  } else if (leaderboardUsers.size() >= kMaxEntries || levelLeaderboardUsers.size() >= kMaxEntries) {
    dialogs->GeneralDialog(Localized("OOPS_DIALOG_TITLE"), Localized("CANT_LOAD_MORE"), true);
    co_return;
  }
  // Set only after the early exits above, since they leave without clearing it.
  loading_ = true;
  DialogController::DialogAndBlack wait = dialogs->LoadingDialog();
  size_t answered = 0;
  if (level < 0) {
    std::optional<std::vector<UserLeaderboard>> page = co_await PlayerAPI::GetLeaderboard(isFirstTime, type);
    // Rows are numbered in the order they are added, so entries with 10, 20 and 30 coins must be
    // turned round to put 30 first. A level's page is used in the order it comes.
    if (page) std::reverse(page->begin(), page->end());  // pages come lowest first: the best leads
    answered = ShowPage(list.get(), page, leaderboardUsers, isFirstTime,
                        [&](const UserLeaderboard& entry) { AddLeaderboardDialogRow(list.get(), entry, isFirstTime); });
  } else {
    std::optional<std::vector<LevelUser>> page =
        co_await SocialHooks::GetLevelLeaderboard(isFirstTime, type, level, kPageSize);
    answered = ShowPage(list.get(), page, levelLeaderboardUsers, isFirstTime,
                        [&](const LevelUser& entry) { AddLevelLeaderboardDialogRow(list.get(), entry, isFirstTime); });
  }
  loading_ = false;
  // ShowPage trimmed to the length of the page, but skipped duplicates can leave fewer entries:
  // five in the page with one repeated gives four rows, and the old fifth goes here. When no page
  // came, the lists are empty and all old rows go.
  if (list && isFirstTime) TrimRows(list.get(), level < 0 ? leaderboardUsers.size() : levelLeaderboardUsers.size());
  // A page short of five is the end of the board: there is nothing more to load.
  if (list && level < 0 && answered < kPageSize) Show(list->Find(kLoadMore), false);
  // A board with no row at all could not be read (the player's own entry goes first).
  if (isFirstTime) ShowEmptyText(leaderboardUsers.empty() && levelLeaderboardUsers.empty());
  // The waiting dialog and its backdrop are closed for failed pages too, because nothing between
  // opening it and here returns early.
  if (dialogs) dialogs->DestroyDialog(wait.first.get(), wait.second.get());
}

void LeaderboardDialog::ShowEmptyText(bool shown) {
  SceneObject* text = Object()->Find("list/empty_text");
  Show(text, shown);
  if (shown) TextUtils::SetText(text, Localized("LEADERBOARD_EMPTY"));
}

// --- rows

SceneObject* LeaderboardDialog::RowFor(SceneObject* list, int n, bool isFirstTime) {
  // `n` is one-based and the last child is the button. With five rows and the button, n = 5 reuses
  // child 4, while n = 6 would hit the button and gets a new row.
  if (isFirstTime && n - 1 < list->ChildCount() - 1) {
    SceneObject* existing = list->Child(n - 1);
    // A row that TrimRows has marked may still be among the children; reusing it would lose the
    // entry when it goes.
    if (existing->Name().find("row") != std::string::npos && !existing->IsDestroyPending()) return existing;
  }
  SceneObject* copy = rowPrefab ? engine::Instantiate(rowPrefab, nullptr) : nullptr;
  if (!copy) {
    engine::LogError("leaderboard", "the dialog has no row template");
    return nullptr;
  }
  copy->SetParent(list, false);
  // The count already includes the copy: five rows, the button and the copy make 7, so the copy
  // goes to index 5 and the button moves to 6.
  copy->SetSiblingIndex(list->ChildCount() - 2);  // just before the load-more button
  SceneObjectExtension::FaceReadingDirection(copy);
  return copy;
}

void LeaderboardDialog::FillCommon(SceneObject* row, int n, const std::string& position, const std::string& name,
                                   const std::string& photoURL, const std::string& userId) {
  SceneObject* data = row->Find("data_container");
  // `position` must not be empty, as front() needs a character. The general board passes ".3", a
  // level's board "3.", and the leading dot is how the two are told apart.
  TextUtils::SetText(row->Find("position_text"), position, position.front() == '.');
  TextUtils::SetText(SceneObjectExtension::Find(data, "name"), name);
  Show(SceneObjectExtension::Find(data, "crown"), n == 1);
  const std::string ownId = CommonData::dbUser ? CommonData::dbUser->UserId() : std::string();
  // Before sign-in the own id is empty, and without the first test every entry without a key would
  // be marked as the player's own.
  Show(row->Find("own_mark"), !userId.empty() && userId == ownId);
  SceneObject* picture = SceneObjectExtension::Find(data, "profile_img_container/profile_img");
  // The default picture goes in first and the old wait is cancelled, so a reused row shows neither
  // the last player's picture nor one still on its way, even when the new player has none.
  SpriteUtils::SetImage(picture, userImg, false);
  AwaitedPictures().erase(picture);
  if (photoURL.empty() || !picture) return;
  if (!CustomDialogFilter::IsWebAddress(photoURL)) {
    engine::LogInfo("leaderboard", "a picture address that is not http or https is left out");
    return;
  }
  // Noted before the download starts, because PictureIE applies only a picture it finds noted
  // here.
  AwaitedPictures()[picture] = photoURL;
  StartCoroutine(PictureIE(picture, photoURL));
}

void LeaderboardDialog::AddLeaderboardDialogRow(SceneObject* list, const UserLeaderboard& user, bool isFirstTime) {
  // Added before the row is made, so the first entry gets n = 1. The entry stays listed even if no
  // row could be made.
  leaderboardUsers.push_back(user);
  const int n = static_cast<int>(leaderboardUsers.size());
  SceneObject* row = RowFor(list, n, isFirstTime);
  if (!row) return;
  FillCommon(row, n, "." + std::to_string(n), user.username.value_or(""), user.photoURL.value_or(""), user.userId);
  SceneObject* details = row->Find("data_container/user_container");
  // Levels are stored from zero: 11 is shown as 12.
  TextUtils::SetText(SceneObjectExtension::Find(details, "level_text"),
                     Localized("LEVEL_TITLE") + " " + std::to_string(user.level + 1));
  // Switched on explicitly because a level entry hides this part of the row.
  Show(SceneObjectExtension::Find(details, "coins_container"), true);
  TextUtils::SetText(SceneObjectExtension::Find(details, "coins_container/coins_text"),
                     TextUtils::ShortestDecimal(user.coins));
  Show(row->Find("data_container/vip"), user.isVIP);
}

void LeaderboardDialog::AddLevelLeaderboardDialogRow(SceneObject* list, const LevelUser& user, bool isFirstTime) {
  levelLeaderboardUsers.push_back(user);
  const int n = static_cast<int>(levelLeaderboardUsers.size());
  SceneObject* row = RowFor(list, n, isFirstTime);
  if (!row) return;
  FillCommon(row, n, std::to_string(n) + ".", user.username.value_or(""), user.photoURL.value_or(""), user.userId);
  SceneObject* details = row->Find("data_container/user_container");
  // Rounded before it becomes text, so the time shows at most two decimals.
  const double seconds = TextUtils::RoundHalfEven(user.completeTime, 2);
  TextUtils::SetText(SceneObjectExtension::Find(details, "level_text"),
                     Localized("COMPLETE_TIME") + " " + TextUtils::ShortestDecimal(seconds) + " " +
                         Localized("SECONDS_SHORT"));
  Show(SceneObjectExtension::Find(details, "coins_container"), false);
  // A level entry carries no VIP right: a reused row must not keep the badge of its last player.
  Show(row->Find("data_container/vip"), false);
}

}  // namespace lex
