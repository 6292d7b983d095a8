// The real game on a fresh data folder against its embedded server: once a new player has
// signed up through the form and the map is open, every service the start-up brings up has
// answered: server time, remote values, the player record in the cloud, the local settings and
// the analytics intake.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "backend/database_manager.h"
#include "desktop_fixture.h"
#include "offers/ads_controller.h"
#include "platform/prefs_store.h"
#include "platform/settings.h"
#include "player/cloud_fixture.h"
#include "player/common_data.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "player/time_handler.h"
#include "server/http/http_client.h"
#include "support/pump_until.h"

namespace {

using Json = nlohmann::json;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A content folder whose server seed is the build's, with one tuning value of its own.
void WriteSeed(const testing_support::TempContent& folder) {
  const std::string generated = std::string(LEXICARTA_GENERATED_DIR) + "/server-seed";
  Json config = Json::parse(ReadFile(generated + "/config.json"));
  config["entries"]["clue_price"] = "13";
  folder.Write("server-seed/config.json", config.dump());
  std::filesystem::create_directory_symlink(generated + "/storage", folder.Path() + "/server-seed/storage");
  folder.Write("settings.json", R"({"analyticsFlushSeconds": 1})");
}

}  // namespace

TEST(ServicesStarted, EachServiceAnsweredOnceTheMapIsOpen) {
  testing_support::ScopedValue<float> clue(lex::Prices::CLUE_PRICE, lex::Prices::CLUE_PRICE);
  testing_support::TempContent data, seed;
  WriteSeed(seed);
  desktop::CommandLine options =
      desktop_testing::HeadlessOptions({LEXICARTA_CONTENT_DIR, LEXICARTA_GENERATED_DIR, seed.Path()}, data.Path());
  options.width = 216;
  options.height = 468;
  options.language = "en";
  desktop::DesktopApp app(options);
  ASSERT_EQ(app.Start(), desktop::kExitOk);
  const std::string script = std::string(LEXICARTA_SOURCE_DIR) + "/tests/desktop/scripts/first_start.txt";
  ASSERT_EQ(desktop::ScriptRunner(app, script).RunFile(script), "");

  EXPECT_TRUE(lex::TimeHandler::instance && lex::DatabaseManager::instance && lex::AdsController::instance);
  EXPECT_TRUE(lex::CommonData::backendConnected);
  double serverTime = 0;
  lex::TimeHandler::GetTime([&serverTime](double time) { serverTime = time; });
  ASSERT_TRUE(testing_support::PumpUntil(app.GameRuntime(), [&] { return serverTime != 0; }));
  EXPECT_GT(serverTime, 1.6e12);
  EXPECT_EQ(lex::Prices::CLUE_PRICE, 13.0f);
  ASSERT_TRUE(lex::CommonData::settingsPrefs);
  EXPECT_TRUE(platform::Prefs::Get().HasKey("Settings"));

  std::string host, prefix;
  int port = 0;
  ASSERT_TRUE(server::ParseHttpUrl(platform::Settings::Current().String("backendUrl"), &host, &port, &prefix));
  std::string key = ReadFile(data.Path() + "/server/admin.key");
  while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
  const server::HeaderList admin = {{"Authorization", "Bearer " + key}};
  server::HttpClient client(host, port);
  const std::string userId = lex::CommonData::dbUser->UserId();
  Json record = Json::parse(client.Send("GET", "/Users/" + userId + ".json", "", admin).body);
  EXPECT_EQ(record["Username"], "Dana Levi");
  EXPECT_EQ(record["DeviceId"], lex::CommonData::deviceId);
  Json events;
  ASSERT_TRUE(testing_support::PumpUntil(app.GameRuntime(), [&] {
    events = Json::parse(client.Send("GET", "/v1/events", "", admin).body, nullptr, false);
    return events.is_object() && !events["events"].empty();
  }));
}
