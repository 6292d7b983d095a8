// End to end through the real game, headless, with the scripts of tests/desktop/scripts:
// a player mutes the sound in the options dialog and finds it muted after a restart; and two
// players on one server, one inviting the other through a short link handed to the other's
// running game, the inviter's coins rising by the reward at the next sign-in.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "desktop_fixture.h"
#include "server/embedded_server.h"
#include "server/http/http_client.h"
#include "support/run_game.h"

namespace {

using desktop_testing::CommandResult;
using desktop_testing::RunLexicarta;
using nlohmann::json;

std::string ScriptPath(const char* name) { return std::string(LEXICARTA_SOURCE_DIR) + "/tests/desktop/scripts/" + name; }

std::vector<std::string> Headless(const testing_support::TempContent& data, const char* script) {
  return {"--headless", "--lang", "en", "--size", "270x585", "--data-dir", data.Path(), "--script", ScriptPath(script)};
}

TEST(SocialEndToEnd, TheSoundMutedInTheOptionsStaysMutedAfterARestart) {
  testing_support::TempContent data;
  CommandResult first = RunLexicarta(Headless(data, "options_mute.txt"));
  ASSERT_EQ(first.exitCode, 0) << first.output;
  CommandResult second = RunLexicarta(Headless(data, "options_muted.txt"));
  EXPECT_EQ(second.exitCode, 0) << second.output;
}

// A game started in the background, waited for later (and killed if it hangs).
class Running {
 public:
  explicit Running(const std::vector<std::string>& arguments, const std::string& output)
      : pid_(testing_support::StartGame(arguments, output)) {}
  ~Running() { Wait(); }
  int Wait() {
    if (pid_ <= 0) return code_;
    code_ = testing_support::WaitOrKill(pid_, kLimitSeconds).exitCode;
    pid_ = -1;
    return code_;
  }

 private:
  static constexpr double kLimitSeconds = 180;
  pid_t pid_ = -1;
  int code_ = -1;
};

class InvitationEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    server = server::EmbeddedServer::Start(
        {serverData.Path(), "127.0.0.1:0", std::string(LEXICARTA_GENERATED_DIR) + "/server-seed", {}}, &error);
    ASSERT_TRUE(server) << error;
    client = std::make_unique<server::HttpClient>("127.0.0.1", server->Port());
    // Both games play against this one server, as players of one deployment do.
    for (const testing_support::TempContent* data : {&inviter, &invited})
      std::ofstream(data->Path() + "/settings.json")
          << json{{"backendUrl", server->BaseUrl()}, {"webApiKey", server->WebApiKey()},
                  {"storageBucket", server->Bucket()}, {"linkDomain", server->LinkDomain()}}
                 .dump();
  }
  // The cloud record of the player of that name, or null.
  json Player(const std::string& name) {
    json users = json::parse(client->Send("GET", "/Users.json", "", {{"Authorization", "Bearer " + server->AdminKey()}}).body);
    for (const auto& [uid, record] : users.is_object() ? users.items() : json::object().items())
      if (record.value("Username", "") == name) return record;
    return nullptr;
  }
  // The link the invite dialog showed, from the scene dumped at the end of the run.
  static std::string ShownLink(const std::string& dumpPath) {
    std::ifstream in(dumpPath);
    std::string dump((std::istreambuf_iterator<char>(in)), {});
    const size_t at = dump.find("\"link_text\"");
    const size_t text = dump.find("\"text\": \"", at);
    if (at == std::string::npos || text == std::string::npos) return "";
    const size_t start = text + 9;
    return dump.substr(start, dump.find('"', start) - start);
  }

  testing_support::TempContent serverData, inviter, invited;
  std::unique_ptr<server::EmbeddedServer> server;
  std::unique_ptr<server::HttpClient> client;
};

TEST_F(InvitationEndToEnd, AShortLinkHandedToTheRunningGameRewardsTheInviterAtTheirNextSignIn) {
  std::vector<std::string> send = Headless(inviter, "invite_send.txt");
  send.insert(send.end(), {"--dump-scene", inviter.Path() + "/scene.json"});
  CommandResult sent = RunLexicarta(send);
  ASSERT_EQ(sent.exitCode, 0) << sent.output;
  const std::string link = ShownLink(inviter.Path() + "/scene.json");
  ASSERT_EQ(link.rfind("http://" + server->LinkDomain() + "/", 0), 0u) << "the invite dialog shows a short link: " << link;
  const json before = Player("Alice Inviter");
  ASSERT_TRUE(before.is_object());

  Running accepting(Headless(invited, "invite_accept.txt"), invited.Path() + "/run.out");
  // Once the new player is in the cloud, the game listens for links: hand it the short link.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Player("Bob Invited").is_object() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  CommandResult handed = RunLexicarta({"--data-dir", invited.Path(), link});
  EXPECT_EQ(handed.exitCode, 0) << handed.output;
  EXPECT_NE(handed.output.find("took the link"), std::string::npos) << handed.output;
  EXPECT_EQ(accepting.Wait(), 0) << std::ifstream(invited.Path() + "/run.out").rdbuf();

  const json after = Player("Alice Inviter");
  EXPECT_EQ(after["Coins"].get<double>(), before["Coins"].get<double>() + 150);
  EXPECT_EQ(after["UpdateUser"], true);
  EXPECT_EQ(Player("Bob Invited")["WasInvited"], true);

  CommandResult rewarded = RunLexicarta(Headless(inviter, "invite_rewarded.txt"));
  EXPECT_EQ(rewarded.exitCode, 0) << rewarded.output;
}

}  // namespace
