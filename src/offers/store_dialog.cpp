/*
 * Opens the store dialog and fills its rows of coin offers. Open builds a closing function, hands
 * it to InitStore, and InitStore keeps it in onExit_ before FillRows copies it into the row
 * actions. FillRows decides from the player record, level and platform what each row offers, and
 * InitRow shows or hides the row and wires its button. A one-time reward is stored as a flag on
 * the player record, which hides its row at the next filling. Without a player record the one-time
 * rows stay hidden.
 */
#include "offers/store_dialog.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "social/dynamic_link_controller.h"
#include "social/event_controller.h"
#include "social/social_dialogs.h"
#include "social/social_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/remap.h"
#include "ui/scene_object_extension.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace {

using engine::Ref;
using engine::SceneObject;

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

// Without its coins icon a description starts where the title starts, not after an empty gap.
void AlignUnderTitle(SceneObject* desc, const SceneObject* title) {
  // Both objects need a rectangle; otherwise the description keeps its place.
  if (!desc || !title || !desc->HasRect() || !title->HasRect()) return;
  engine::RectLayout& layout = desc->Layout();
  const engine::RectLayout& titleLayout = title->Layout();
  // Only the horizontal offsets come from the title; the vertical ones stay. With a title from x
  // 40 to -20 and a description from 90 to -20, the description then starts at 40.
  layout.SetOffsets({titleLayout.OffsetMin().x, layout.OffsetMin().y}, {titleLayout.OffsetMax().x, layout.OffsetMax().y});
}

// A one-time reward: nothing when `taken` says it was taken already; otherwise `take` marks
// it, the outside page opens, the coins are credited and saved, and the dialog closes.
std::function<void()> OneTimeReward(bool (DBUser::*taken)() const, void (DBUser::*take)(bool), void (*openPage)(),
                                    const std::int32_t& coins, std::function<void()> close) {
  // The amount is captured by reference and read at the press, so `coins` must outlive the
  // closure; the callers pass static members of Prices.
  return [taken, take, openPage, &coins, close] {
    // The local shared pointer keeps this record alive through the calls below, even if CommonData
    // gets another one meanwhile.
    const std::shared_ptr<DBUser> user = CommonData::dbUser;
    // Asked again at the press, because the flag may have changed since the row was filled.
    if (!user || ((*user).*taken)()) return;
    ((*user).*take)(true);
    openPage();
    PlayerAPI::AddCoins(static_cast<float>(coins), true, true);
    // Saving comes after both the flag and the coins have changed, so the saved record holds the
    // two together.
    PlayerAPI::SaveUser();
    if (close) close();
  };
}

// The link comes on whatever thread; the invite dialog opens on the main one.
void ShowInvitationLink(const std::string& url) {
  if (url.empty()) return;  // the request is on its way
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return;
  // The text is copied into the posted function, since `url` is only a reference to the caller's
  // string.
  runtime->Queue().Post([url] {
    engine::LogInfo("store", "CREATED-URL: " + url);
    SocialDialogs::OpenInviteDialog(url);
    // A failed request can deliver the localized error text in place of a link. The dialog still
    // shows it, but no invitation is logged.
    if (url != Localized("ERROR_LINK")) EventController::InviteSentLog();
  });
}

}  // namespace

void StoreDialog::RemapReferences(const engine::ObjectMap& map) {
  // These are the same five references that RegisterOffersComponents binds; a new one has to be
  // added in both places, or it keeps pointing at the object from before the remapping.
  for (auto* ref : {&grid, &storeRate, &facebookLike, &instagramFollow, &inviteUsers}) *ref = Remapped(*ref, map);
}

void StoreDialog::Open() {
  DialogController* dialogs = DialogController::instance.get();
  SceneObject* dialog = dialogs ? dialogs->storeDialog.get() : nullptr;
  if (!dialog || dialog->ActiveSelf() || dialogs->IsDialogActive()) return;
  auto* store = dialog->GetComponent<StoreDialog>();
  // Checked before the sound, currDialog and the animation, so that a missing component leaves the
  // dialog state untouched.
  if (!store) {
    engine::LogError("store", "the store dialog has no StoreDialog");
    return;
  }
  dialogs->PlayDialogSound(true);
  dialogs->currDialog = dialog;
  // Tweens left on the object would compete with the appearing animation.
  engine::Tweens::KillAll(dialog);
  dialog->SetActive(true);
  UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f, true);
  Ref<SceneObject> dialogRef = dialog, black = dialogs->CreateBlackScreen(false);
  // The closure runs long after Open has returned, so it holds its own references and looks the
  // controller up again, which may be gone by then.
  auto onExit = [dialogRef, black] {
    UIAnimationUtility::ShrinkAndDestory(dialogRef.get(), 0.3f, nullptr, false);
    if (DialogController* d = DialogController::instance.get()) d->DestroyDialog(nullptr, black.get(), true, false);
  };
  dialogs->OnBackKey(dialog, onExit);
  store->InitStore(onExit, [onExit] {
    onExit();
    Open();
  });
  EventController::SetCurrScreen("store_dialog");
}

void StoreDialog::InitStore(std::function<void()> OnExit, std::function<void()> /*ResetStore*/) {
  // Has to be set before FillRows, which copies it into the row buttons.
  onExit_ = std::move(OnExit);
  // The title and the support button don't change between openings, so they are set up once per
  // component.
  if (!isAlreadyInit) {
    TextUtils::SetText(Object()->Find("ribbon/title_text"), Localized("STORE_TITLE"));
    SceneObject* support = Object()->Find("support_button");
    if (support && support->ChildCount() > 0) TextUtils::SetText(support->Child(0), Localized("SUPPORT_BUTTON"));  // in the edition's direction
    SceneObjectExtension::AddButtonListener(support, [] { SocialHooks::GoToFacebook(); }, true);
  }
  // Wired at each opening, because the closing function refers to the black screen created for
  // that opening.
  SceneObjectExtension::AddButtonListener(Object()->Find("exit_butt"), onExit_, true);
  FillRows();
  isAlreadyInit = true;
}

void StoreDialog::FillRows() {
  const std::shared_ptr<DBUser> user = CommonData::dbUser;
  const bool android = CommonData::IsAndroid();
  std::function<void()> close = onExit_;
  // The level limit depends on the platform: at level index 20 this row shows elsewhere (20 >= 15)
  // but not on Android (20 < 150).
  InitRow(storeRate.get(), user && !user->IsRatedStore(), Localized("RATE_STORE"), "+" + std::to_string(Prices::STORE_RATE),
          Localized("RATE"),
          OneTimeReward(&DBUser::IsRatedStore, &DBUser::SetIsRatedStore, SocialHooks::GoToStore, Prices::STORE_RATE, close),
          android ? 150 : 15, android);
  InitRow(facebookLike.get(), user && !user->IsFacebookLiked(), Localized("FACEBOOK_LIKE"), Localized("FACEBOOK_LIKE_DESC"),
          Localized("LIKE"),
          OneTimeReward(&DBUser::IsFacebookLiked, &DBUser::SetIsFacebookLiked, SocialHooks::GoToFacebook,
                        Prices::FACEBOOK_LIKE, close),
          0, true);
  InitRow(instagramFollow.get(), user && !user->IsFollowInstagram(), Localized("INSTAGRAM_FOLLOW"),
          Localized("INSTAGRAM_FOLLOW_DESC"), Localized("FOLLOW"),
          OneTimeReward(&DBUser::IsFollowInstagram, &DBUser::SetIsFollowInstagram, SocialHooks::GoToInstagram,
                        Prices::INSTAGRAM_FOLLOW, close),
          0, true);
  // This row has no taken flag, so it can be used repeatedly. With no player record the level
  // counts as 0, which passes the limit of 0 but not Android's 10.
  InitRow(
      inviteUsers.get(), true, Localized("INVITE_TITLE"), "+" + std::to_string(Prices::INVITE_REWARD_COINS),
      Localized("INVITE"),
      [close] {
        // The store starts closing before the link is requested, so it is already on its way out
        // when the invite dialog opens.
        if (close) close();
        if (DynamicLinkController::instance)
          DynamicLinkController::instance->GenerateLink(DynamicLinkController::INVITED_BY, ShowInvitationLink);
      },
      android ? 10 : 0);
}

void StoreDialog::InitRow(SceneObject* obj, bool showOnlyIf, const std::string& title, const std::string& desc,
                          const std::string& buttonText, std::function<void()> onClick, int levelLimit,
                          bool removeCoinsIcon) {
  if (!obj) return;
  SceneObjectExtension::FaceReadingDirection(obj);
  const int level = CommonData::dbUser ? CommonData::dbUser->CurrentLevel() : 0;
  obj->SetActive(showOnlyIf && level >= levelLimit);
  // A hidden row keeps its earlier texts and listener; they are renewed the next time it is shown.
  if (!obj->ActiveSelf()) return;
  if (!title.empty()) TextUtils::SetText(obj->Find("title_text"), title);
  if (removeCoinsIcon) {
    // Clearing comes before the description is written below, so the blank remains only when
    // `desc` is empty.
    TextUtils::SetText(obj->Find("item_desc"), "");
    SceneObjectExtension::RemoveAllChildren(obj->Find("item_icon"));
    AlignUnderTitle(obj->Find("item_desc"), obj->Find("title_text"));
  }
  // A number such as "+20" reads left to right in either edition.
  if (!desc.empty())
    TextUtils::SetText(obj->Find("item_desc"), desc, desc[0] == '+' ? std::optional<bool>(false) : std::nullopt);
  SceneObject* buy = obj->Find("buy_button");
  if (buy && buy->GetComponent<engine::Button>()) {
    TextUtils::SetText(buy->Find("text"), buttonText);
    SceneObjectExtension::AddButtonListener(buy, std::move(onClick), true);
  }
}

}  // namespace lex
