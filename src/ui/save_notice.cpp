/*
 * Keeps one failure flag per store and redraws the notice only when a flag changes. Refresh
 * derives everything from the flags: it hides the notice when none is set, otherwise creates it if
 * needed and sets its text.
 */
#include "ui/save_notice.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/template.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

// The notice is found again by this name, so the template's root must carry it, or each refresh
// would build another.
engine::SceneObject* FindNotice(engine::Runtime& runtime) { return runtime.Root().Find("SaveNotice"); }

engine::SceneObject* MakeNotice(engine::Runtime& runtime) {
  std::string error;
  engine::Template source = runtime.Scenes().Loader().GetTemplate(SaveNotice::TEMPLATE, &error);
  if (!source) {
    engine::LogError("save", "the notice that progress is not saved cannot be shown: " + error);
    return nullptr;
  }
  engine::SceneObject* notice = engine::Instantiate(source, nullptr);
  notice->SetSurvivesSceneLoad();
  return notice;
}

}  // namespace

void SaveNotice::Report(Store store, bool saved) {
  bool& failing = store == Store::Cloud ? cloudFailing_ : diskFailing_;
  if (failing == !saved) return;
  failing = !saved;
  Refresh();
}

const char* SaveNotice::ShownKey() {
  // Disk is tested first, so it hides a cloud failure; when the disk recovers, the cloud text
  // takes over if that flag is still set.
  if (diskFailing_) return "PROGRESS_NOT_SAVED_DISK";
  if (cloudFailing_) return "PROGRESS_NOT_SAVED_CLOUD";
  return nullptr;
}

void SaveNotice::Reset() {
  cloudFailing_ = diskFailing_ = false;
  Refresh();
}

void SaveNotice::Refresh() {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return;
  engine::SceneObject* notice = FindNotice(*runtime);
  const char* key = ShownKey();
  if (!key) {
    if (notice) notice->SetActive(false);
    return;
  }
  if (!notice) notice = MakeNotice(*runtime);
  if (!notice) return;
  notice->SetActive(true);
  TextUtils::SetText(notice->Find("pill/text"), TextUtils::GetLocalText(key));
}

}  // namespace lex
