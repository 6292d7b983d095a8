/*
 * Fetches the messages for everyone, then those filed under the player's user id, and shows the
 * ones this device has not stored yet. GetMessages starts the step GetMessagesIE, which hands each
 * fetched list to ShowNew. ShowNew filters with IsExistOnPrefs and IsEligible, then stores each
 * message under GetKey, and that stored key is what keeps it from appearing on a later call.
 */
#include "player/messages_api.h"

#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "backend/game_step.h"
#include "backend/message.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/prefs_manager.h"
#include "ui/dialog_controller.h"

namespace lex {

namespace {

// The search is case-sensitive, which is why the callers try two spellings; an absent text
// contains nothing.
bool Contains(const std::optional<std::string>& text, const char* part) {
  return text && text->find(part) != std::string::npos;
}

// The messages of one list that are new to this device and meant for it, each shown in its
// own general dialog and remembered.
void ShowNew(const std::vector<Message>& list, std::vector<Message>& shown) {
  const platform::Application& app = platform::App::Get();
  for (const Message& message : list) {
    if (!message.show || MessagesAPI::IsExistOnPrefs(message.messageId)) continue;
    if (!MessagesAPI::IsEligible(message, app.PlatformName(), app.Version())) continue;
    if (DialogController::instance)
      DialogController::instance->GeneralDialog(message.title.value_or(""), message.desc.value_or(""), false);
    PrefsManager::SaveObject(MessagesAPI::GetKey(message.messageId), &message);
    shown.push_back(message);
  }
}

// The operators' messages for everyone, then their replies to this player's reports.
engine::Step GetMessagesIE(engine::TaskSource<std::vector<Message>> result) {
  std::vector<Message> shown;
  std::optional<DatabaseReference> messages = DBPaths::GetPath(DBPaths::Paths::Messages);
  if (!DatabaseManager::IsOnline() || !messages) {
    result.SetResult(shown);
    co_return;
  }
  std::optional<std::vector<Message>> list = co_await DatabaseManager::GetListData<Message>(*messages);
  // A missing list counts as empty, so the replies are still fetched.
  ShowNew(list.value_or(std::vector<Message>()), shown);
  std::optional<DatabaseReference> replies = DBPaths::GetPath(DBPaths::Paths::UserMessages);
  // Read after the wait above, so it is the id of whoever is the current player by then.
  const std::string userId = CommonData::dbUser ? CommonData::dbUser->UserId() : std::string();
  if (replies && !userId.empty()) {
    std::optional<std::vector<Message>> mine = co_await DatabaseManager::GetListData<Message>(*replies, userId);
    ShowNew(mine.value_or(std::vector<Message>()), shown);
  }
  result.SetResult(std::move(shown));
}

}  // namespace

engine::Task<std::vector<Message>> MessagesAPI::GetMessages() {
  engine::TaskSource<std::vector<Message>> result;
  // A step that does not start cannot answer, so the task is completed here with an empty list.
  if (!StartGameStep(GetMessagesIE(result))) result.SetResult(std::vector<Message>());
  return result.GetTask();
}

std::string MessagesAPI::GetKey(int messageId) { return std::string(key) + "_" + std::to_string(messageId); }

bool MessagesAPI::IsExistOnPrefs(int messageId) { return PrefsManager::HasKey(GetKey(messageId)); }

bool MessagesAPI::IsEligible(const Message& message, const std::string& osDescription, const std::string& appVersion) {
  bool eligible = true;
  if (message.os && !message.os->empty()) {
    const bool forAndroid = Contains(message.os, "Android") || Contains(message.os, "android");
    const bool forIOS = Contains(message.os, "iOS") || Contains(message.os, "ios");
    // With os "Android, iOS" and the device description "iOS 17" only the second half holds, which
    // is enough. An os text that names neither system matches no device.
    eligible = (forAndroid && osDescription.find("Android") != std::string::npos) ||
               (forIOS && osDescription.find("iOS") != std::string::npos);
  }
  // This replaces the platform result instead of adding to it, and compares whole texts: "2.1"
  // does not match "2.1.0".
  if (message.version && !message.version->empty()) eligible = appVersion == *message.version;
  return eligible;
}

}  // namespace lex
