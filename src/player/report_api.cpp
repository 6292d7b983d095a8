/*
 * Bundles the player's text, the app version, the platform name and the current record into one
 * Report and hands it to the database. The outcome comes back through the callbacks, later when a
 * write was started.
 */
#include "player/report_api.h"

#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "backend/json_form_impl.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/prices.h"
#include "player/report.h"

namespace lex {

void ReportAPI::SaveOnline(double currTime, const std::string& reportText, std::function<void()> callback,
                           std::function<void()> onFailed) {
  std::optional<DatabaseReference> reports = DBPaths::GetPath(DBPaths::Paths::Reports);
  const std::shared_ptr<DBUser> user = CommonData::dbUser;
  if (!Prices::SEND_REPORTS || !user || user->UserId().empty() || !reports) {
    // Having nothing to send is no failure for the caller: `callback` runs before this method
    // returns.
    if (callback) callback();
    return;
  }
  const platform::Application& app = platform::App::Get();
  Report report;
  report.applicationVersion = app.Version();
  report.time = currTime;
  report.desc = reportText;
  report.dbUser = user;
  report.os = app.PlatformName();
  DatabaseManager::SetData(*reports, report, user->UserId())
      .ContinueWith([callback, onFailed](const engine::Task<bool>& write) {
        // Only a fault counts as failure: a write that finishes with false still calls `callback`.
        if (!write.IsFaulted() && callback) callback();
        if (write.IsFaulted() && onFailed) onFailed();
      });
}

}  // namespace lex

LEX_JSON_FORM(lex::Report);
