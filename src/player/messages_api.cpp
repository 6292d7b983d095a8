#include "player/messages_api.h"

#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "backend/game_step.h"
#include "backend/message.h"
#include "platform/system_services.h"
#include "player/prefs_manager.h"
#include "ui/dialog_controller.h"

namespace lex {

namespace {

bool Contains(const std::optional<std::string>& text, const char* part) {
  return text && text->find(part) != std::string::npos;
}

engine::Step GetMessagesIE(engine::TaskSource<std::vector<Message>> result) {
  std::vector<Message> shown;
  std::optional<DatabaseReference> messages = DBPaths::GetPath(DBPaths::Paths::Messages);
  if (!DatabaseManager::IsOnline() || !messages) {
    result.SetResult(shown);
    co_return;
  }
  std::optional<std::vector<Message>> list = co_await DatabaseManager::GetListData<Message>(*messages);
  const platform::Application& app = platform::App::Get();
  for (const Message& message : list.value_or(std::vector<Message>())) {
    if (!message.show || MessagesAPI::IsExistOnPrefs(message.messageId)) continue;
    if (!MessagesAPI::IsEligible(message, app.PlatformName(), app.Version())) continue;
    if (DialogController::instance)
      DialogController::instance->GeneralDialog(message.title.value_or(""), message.desc.value_or(""), false);
    PrefsManager::SaveObject(MessagesAPI::GetKey(message.messageId), &message);
    shown.push_back(message);
  }
  result.SetResult(std::move(shown));
}

}  // namespace

engine::Task<std::vector<Message>> MessagesAPI::GetMessages() {
  engine::TaskSource<std::vector<Message>> result;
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
    eligible = (forAndroid && osDescription.find("Android") != std::string::npos) ||
               (forIOS && osDescription.find("iOS") != std::string::npos);
  }
  if (message.version && !message.version->empty()) eligible = appVersion == *message.version;
  return eligible;
}

}  // namespace lex
