/*
 * Builds the dialog from two templates, one for the card and one that is copied for each option.
 * Open makes its checks and loads the card first, then shows the black screen, fills the grid and
 * starts the animation. A tap runs the choice at its row's index and has ShowRows rewrite the
 * texts in place.
 */
#include "comfort/comfort_dialog.h"

#include <string>
#include <vector>

#include "comfort/comfort_page.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "platform/debug_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

constexpr const char* kTag = "comfort";
constexpr const char* kName = "comfort_dialog";

engine::Template LoadTemplate(const char* path) {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return {};
  std::string error;
  engine::Template source = runtime->Scenes().Loader().GetTemplate(path, &error);
  if (!source) engine::LogError(kTag, error);
  return source;
}

// Every row's text as it reads now; the rows stay, so a focused row keeps its focus.
void ShowRows(engine::SceneObject* grid) {
  const std::vector<ComfortRow> rows = ComfortPage::Rows();
  // Bounded by both counts, because Rows is empty while the settings are not loaded; the texts
  // then stay as they are.
  for (int i = 0; i < grid->ChildCount() && i < static_cast<int>(rows.size()); ++i)
    TextUtils::SetText(grid->Child(i)->Find("row_text"), rows[i].text);
}

void AddRows(engine::SceneObject* grid) {
  const engine::Template row = LoadTemplate(ComfortDialog::ROW_TEMPLATE);
  if (!row) return;
  // Tested after the choice has run, so the redraw is skipped if the grid is gone by then.
  engine::Ref<engine::SceneObject> gridRef = grid;
  const size_t count = ComfortPage::Rows().size();
  for (size_t i = 0; i < count; ++i) {
    engine::SceneObject* copy = engine::Instantiate(row, grid);
    SceneObjectExtension::AddButtonListener(copy, [gridRef, i] {
      // Rows are read afresh at the tap and only the index ties a button to its option, so the
      // order of Rows must not change while the dialog is open.
      std::vector<ComfortRow> rows = ComfortPage::Rows();
      if (i < rows.size()) rows[i].choose();
      if (gridRef) ShowRows(gridRef.get());
    }, true);
  }
  ShowRows(grid);
}

}  // namespace

engine::SceneObject* ComfortDialog::Open() {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || dialogs->IsDialogExists(kName)) return nullptr;
  // Loaded ahead of the black screen, so a missing template leaves nothing on screen to take down.
  const engine::Template source = LoadTemplate(TEMPLATE);
  if (!source) return nullptr;
  engine::SceneObject* black = dialogs->CreateBlackScreen(true);
  dialogs->PlayDialogSound(true);
  engine::SceneObject* dialog = dialogs->CopyDialog(source);
  if (!dialog) {
    // The black screen is already up, and without a dialog there is no exit button to remove it.
    dialogs->DestroyDialog(nullptr, black, false);
    return nullptr;
  }
  dialogs->currDialog = dialog;
  TextUtils::SetText(dialog->Find("ribbon/title_text"), TextUtils::GetLocalText("COMFORT_TITLE"));
  AddRows(dialog->Find("grid"));
  engine::Ref<engine::SceneObject> dialogRef = dialog, blackRef = black;
  SceneObjectExtension::AddButtonListener(dialog->Find("exit_butt"), [dialogRef, blackRef] {
    // The controller is looked up again at the tap, as it may no longer exist by then.
    if (DialogController::instance) DialogController::instance->DestroyDialog(dialogRef.get(), blackRef.get());
  }, true);
  dialog->SetActive(true);
  dialogs->StartCoroutine(dialogs->DialogAnimIE(dialog, true, true));
  return dialog;
}

void ComfortDialog::RegisterDebugHook() {
  platform::DebugHooks::Register("comfort_dialog", [](const std::vector<std::string>&) -> std::string {
    // The empty text stands for success. Open also gives nullptr when the dialog is already open,
    // so a second call then answers with this message.
    return Open() ? "" : "the comfort dialog cannot open now";
  });
}

}  // namespace lex
