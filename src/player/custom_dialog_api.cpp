#include "player/custom_dialog_api.h"

#include "player/common_data.h"
#include "backend/custom_dialog.h"
#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "player/not_built_yet.h"

namespace lex {

engine::Task<bool> CustomDialogAPI::GetDialogs() {
  std::optional<DatabaseReference> dialogs = DBPaths::GetPath(DBPaths::Paths::CustomDialogs);
  if (!DatabaseManager::IsOnline() || !dialogs) return engine::Task<bool>::FromResult(false);
  engine::TaskSource<bool> result;
  DatabaseManager::GetListData<CustomDialog>(*dialogs).ContinueWith(
      [result](const engine::Task<std::optional<std::vector<CustomDialog>>>& read) mutable {
        std::optional<std::vector<CustomDialog>> list = read.Result();
        const bool found = list && !list->empty();
        if (found) CommonData::customDialogs = std::make_shared<std::vector<CustomDialog>>(std::move(*list));
        if (read.IsCompletedSuccessfully()) LogNotBuiltYet("DialogController.OpenCustomDialog (automatic show)");
        result.SetResult(found);
      });
  return result.GetTask();
}

}  // namespace lex
