#include "player/custom_dialog_api.h"

#include "backend/custom_dialog.h"
#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "engine/log.h"
#include "player/common_data.h"

namespace lex {

namespace {

// Every record of the answer that reads as a dialog; one that does not is left out with a log
// line, so one bad record written by hand hides only itself.
std::vector<CustomDialog> ReadableDialogs(const DatabaseAnswer& answer) {
  std::vector<CustomDialog> dialogs;
  for (const auto& [key, value] : answer.children) {
    std::string error;
    std::optional<CustomDialog> record = FromJsonValue<CustomDialog>(*value, error);
    if (record) dialogs.push_back(std::move(*record));
    else engine::LogWarning("dialogs", "the server dialog \"" + key.substr(0, 100) + "\" is skipped: " + error);
  }
  return dialogs;
}

}  // namespace

engine::Task<bool> CustomDialogAPI::GetDialogs() {
  std::optional<DatabaseReference> dialogs = DBPaths::GetPath(DBPaths::Paths::CustomDialogs);
  if (!DatabaseManager::IsOnline() || !dialogs) return engine::Task<bool>::FromResult(false);
  engine::TaskSource<bool> result;
  DatabaseManager::Query(*dialogs, DatabaseQuery{}).ContinueWith(
      [result](const engine::Task<DatabaseAnswer>& read) mutable {
        if (!read.IsCompletedSuccessfully()) {
          result.SetResult(false);
          return;
        }
        std::vector<CustomDialog> list = ReadableDialogs(read.Result());
        const bool found = !list.empty();
        if (found) CommonData::customDialogs = std::make_shared<std::vector<CustomDialog>>(std::move(list));
        dialogsRead.Invoke();
        result.SetResult(found);
      });
  return result.GetTask();
}

}  // namespace lex
