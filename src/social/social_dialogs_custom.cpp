// SocialDialogs: the dialogs the operators define on the server. Those that pass their filters
// are shown one after another: the next opens once the one before has closed. A record counts
// as seen only once its picture is up; one whose picture does not come is dropped quietly.
#include <algorithm>
#include <memory>
#include <set>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/task.h"
#include "engine/tweens.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/prices.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"
#include "player/time_handler.h"
#include "social/custom_dialog_filter.h"
#include "social/social_dialogs.h"
#include "social/social_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace {

using engine::Ref;
using engine::SceneObject;

const char* kLog = "dialogs";

PlayerFacts Facts() {
  PlayerFacts facts;
  const std::shared_ptr<DBUser> user = CommonData::dbUser;
  facts.isVIP = user && user->IsVIP();
  facts.level = user ? user->CurrentLevel() + 1 : 1;
  facts.coins = user ? user->Coins() : 0;
  if (CommonData::settingsPrefs) {
    facts.seenPromotionTimes = CommonData::settingsPrefs->SeenPromotionTimes();
    facts.questionWrongTimes = CommonData::settingsPrefs->QuestionWrongTimes();
  }
  const platform::Application& app = platform::App::Get();
  facts.appVersion = app.Version();
  facts.isAndroid = app.IsAndroid();
  facts.isIPhone = app.PlatformName().find("iOS") != std::string::npos;
  facts.currentIsland = [] { return SocialHooks::GetCurrUserIsland(); };
  facts.isFirstLevelOnIsland = [] { return SocialHooks::IsFirstLevelOnIsland(); };
  return facts;
}

// A record that cannot be shown to anyone is told once per process.
bool IsFit(const CustomDialog& record) {
  std::optional<std::string> why = CustomDialogFilter::WhyUnfit(record);
  if (!why) return true;
  static std::set<std::string> told;
  const std::string title = record.title.value_or("").substr(0, CustomDialogFilter::kMaxTitleLength);
  if (told.insert(title + "\n" + *why).second) engine::LogWarning(kLog, "a server dialog is skipped: " + *why);
  return false;
}

// One automatic pass at a time: a second one asked for meanwhile is left out.
engine::StepHandle& AutomaticPass() {
  static engine::StepHandle pass;
  return pass;
}

bool IsShownThisRun(const std::string& title) {
  const std::vector<std::string>& shown = DialogController::instance->shownPromoNames;
  return std::find(shown.begin(), shown.end(), title) != shown.end();
}

// Whether the record's seen time lets it open now: never seen, seen within the hours (or the
// time is unknown), or seen so long ago that its seen time is reset.
engine::Task<bool> SeenTimeLetsOpen(const std::string& title) {
  std::map<std::string, double>* seen =
      CommonData::settingsPrefs ? &CommonData::settingsPrefs->GetPromotionSeenTime() : nullptr;
  if (!seen || !seen->count(title) || !TimeHandler::instance) return engine::Task<bool>::FromResult(true);
  engine::TaskSource<bool> result;
  TimeHandler::instance->HasTimePassed(
      seen->at(title), "hours", Prices::PROMOTION_HOURS_TIME,
      [result, title](const std::string& answer, std::optional<TimeSpan> span) mutable {
        if (answer != "true") {
          result.SetResult(true);
          return;
        }
        const double days = span ? *span / std::chrono::hours(24) : 0;
        if (static_cast<long long>(days) < Prices::RESET_PROMOTION_AFTER_DAYS) {
          result.SetResult(false);
          return;
        }
        if (CommonData::settingsPrefs) {
          CommonData::settingsPrefs->GetPromotionSeenTime().erase(title);
          SettingsDB::SaveSettings();
        }
        result.SetResult(true);
      });
  return result.GetTask();
}

// Counts the record as seen and puts its copy up, with a black screen and its close button.
void PutUp(const CustomDialog& record, Ref<SceneObject> copy, std::shared_ptr<bool> closed) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || !copy) {
    *closed = true;
    return;
  }
  const std::string title = record.title.value_or("");
  if (!IsShownThisRun(title)) {
    dialogs->shownPromoNames.push_back(title);
    SocialDialogs::customDialogShown.Invoke(record);
  }
  if (CommonData::settingsPrefs)
    CommonData::settingsPrefs->SetSeenPromotionTimes(CommonData::settingsPrefs->SeenPromotionTimes() + 1);
  copy->SetActive(true);
  UIAnimationUtility::ScaleAppear(copy.get(), 1.2f, 0.3f, true);
  Ref<SceneObject> black = dialogs->CreateBlackScreen(false);
  SceneObjectExtension::AddButtonListener(
      copy->Find("exit_butt"),
      [copy, black, closed] {
        UIAnimationUtility::ShrinkAndDestory(copy.get(), 0.3f, nullptr, true);
        if (DialogController* d = DialogController::instance.get()) d->DestroyDialog(nullptr, black.get(), true, false);
        *closed = true;
      },
      true);
}

// Opens one record; `closed` turns true once it has been closed (or never came). Answers its
// copy, which is gone too once anything else closed it.
Ref<SceneObject> OpenRecord(const CustomDialog& record, std::function<void()> ready, std::shared_ptr<bool> closed) {
  DialogController* dialogs = DialogController::instance.get();
  dialogs->PlayDialogSound(true);
  Ref<SceneObject> copy = dialogs->CopyDialog(dialogs->customDialog);
  if (!copy) {
    ready();
    *closed = true;
    return copy;
  }
  copy->SetActive(false);  // until its picture has come
  dialogs->currDialog = copy;
  engine::Tweens::KillAll(copy.get());
  const std::string image = record.image.value_or("");
  dialogs->StartCoroutine(SpriteUtils::SetImageFromURLIE(
      copy->Find("dialog_image"), image,
      [record, copy, ready, closed] {
        ready();
        PutUp(record, copy, closed);
      },
      true,
      [copy, ready, closed, title = record.title.value_or("")] {
        engine::LogWarning(kLog, "the server dialog \"" + title + "\" is not shown: its picture did not come");
        if (copy) engine::Destroy(copy.get());
        ready();
        *closed = true;
      }));
  return copy;
}

engine::Step ShowOneAfterAnotherIE(std::vector<CustomDialog> records, bool isAutomaticShow,
                                   std::function<void()> callback) {
  // `callback` runs once: when a dialog is up, or at the end when none was.
  auto called = std::make_shared<bool>(false);
  auto ready = [callback, called] {
    if (!*called && callback) callback();
    *called = true;
  };
  for (const CustomDialog& record : records) {
    const std::string title = record.title.value_or("");
    if (!DialogController::instance || (isAutomaticShow && IsShownThisRun(title))) continue;
    bool open = co_await SeenTimeLetsOpen(title);
    if (!open || !DialogController::instance) continue;
    auto closed = std::make_shared<bool>(false);
    Ref<SceneObject> copy = OpenRecord(record, ready, closed);
    co_await engine::WaitUntil([&closed, &copy] { return *closed || !copy; });
  }
  ready();
}

}  // namespace

void SocialDialogs::OpenCustomDialog(bool isAutomaticShow, std::optional<CustomDialog> customDialogData,
                                     std::function<void()> callback) {
  DialogController* dialogs = DialogController::instance.get();
  std::vector<CustomDialog> records;
  if (!isAutomaticShow && customDialogData) {
    if (IsFit(*customDialogData)) records.push_back(std::move(*customDialogData));
  } else if (CommonData::customDialogs) {
    if (!AutomaticPass().IsDone()) return;  // the pass under way shows what this one would
    const PlayerFacts facts = Facts();
    for (const CustomDialog& record : *CommonData::customDialogs)
      if (IsFit(record) && CustomDialogFilter::Passes(record, facts)) records.push_back(record);
  }
  if (!dialogs) {
    if (callback) callback();
    return;
  }
  engine::StepHandle pass =
      dialogs->StartCoroutine(ShowOneAfterAnotherIE(std::move(records), isAutomaticShow, std::move(callback)));
  if (isAutomaticShow) AutomaticPass() = pass;
}

}  // namespace lex
