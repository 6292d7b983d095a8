// The serve and admin commands: refusals with exit code 2, and operator tasks end to end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/app/command_line.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

int RunCommand(const std::vector<std::string>& args, std::string* output = nullptr, std::string* errors = nullptr) {
  std::ostringstream out, err;
  int code = RunCommandLine(args, out, err);
  if (output) *output = out.str();
  if (errors) *errors = err.str();
  return code;
}

TEST(CommandLine, ServeRefusesBadSettingsWithExitCodeTwo) {
  std::string dir = TempDir("cli");
  auto settings = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };
  TestServer busy(StoreKind::kSqlite);
  ASSERT_TRUE(busy.Ok());
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  std::string good = settings("good.json", R"({"dataDir":")" + dir + R"(/data"})");
  std::vector<Case> cases = {
      {{"serve"}, "needs --config"},
      {{"serve", "--config", dir + "/missing.json"}, "cannot read settings file"},
      {{"serve", "--config", settings("bad.json", "{not json")}, "is not a JSON object"},
      {{"serve", "--config", settings("unknown.json", R"({"lisen":"x"})")}, "unknown setting lisen"},
      {{"serve", "--config", settings("kind.json", R"({"workers":"4"})")}, "setting workers"},
      {{"serve", "--config", good, "--listen", "127.0.0.1:" + std::to_string(busy.Port())}, "cannot listen"},
      {{"serve", "--config", good, "--listen", "nonsense"}, "HOST:PORT"},
      {{"serve", "--config", good, "--store", "host=/nonexistent/socket dbname=x"}, "cannot connect to PostgreSQL"},
      {{"serve", "--config", settings("rules.json", R"({"dataDir":")" + dir + R"(/data","rulesFile":")" +
                                                    settings("r.json", R"({"rules":{".read":"auth.uid =="}})") + R"("})")},
       "rules"},
      {{"frobnicate"}, "usage"},
  };
  for (const auto& c : cases) {
    std::string errors;
    EXPECT_EQ(RunCommand(c.args, nullptr, &errors), 2) << c.args.back();
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.args.back() << ": " << errors;
  }
}

TEST(CommandLine, AdminCarriesOutOperatorTasks) {
  TestServer server(StoreKind::kSqlite);
  ASSERT_TRUE(server.Ok());
  std::string dir = TempDir("admin");
  std::string keyFile = dir + "/key";
  std::ofstream(keyFile) << TestServer::kAdminKey << "\n";
  std::vector<std::string> base = {"admin", "--server", "http://127.0.0.1:" + std::to_string(server.Port()), "--key-file", keyFile};
  auto admin = [&](std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), base.begin(), base.end());
    return RunCommand(args, out);
  };
  EXPECT_EQ(admin({"config", "set", "bundle_version=9", "clue_price=11"}), 0);
  EXPECT_EQ(Json(server.Call("GET", "/v1/config"))["entries"]["bundle_version"], "9");

  std::ofstream(dir + "/bundle", std::ios::binary) << "BUNDLE";
  EXPECT_EQ(admin({"upload", dir + "/bundle", "AssetBundles/networklevels1_android"}), 0);
  EXPECT_EQ(server.Call("GET", "/v0/b/lexicarta/o/AssetBundles%2Fnetworklevels1_android?alt=media").body, "BUNDLE");

  EXPECT_EQ(admin({"message", "3", "Hello", "New levels", "--os", "Android"}), 0);
  auto message = Json(server.Admin("GET", "/Messages/3.json"));
  EXPECT_EQ(message["MessageId"], 3);
  EXPECT_EQ(message["Os"], "Android");
  EXPECT_EQ(message["Show"], true);

  std::ofstream(dir + "/dialog.json") << R"({"Title":"Sale","Show":true,"ShowWhenLevel":0})";
  EXPECT_EQ(admin({"dialog", "sale", dir + "/dialog.json"}), 0);
  EXPECT_EQ(Json(server.Admin("GET", "/CustomDialogs/sale.json"))["Title"], "Sale");

  server.Admin("PUT", "/Reports/u1.json", R"({"Desc":"stuck"})");
  std::string reports;
  EXPECT_EQ(admin({"reports"}, &reports), 0);
  EXPECT_NE(reports.find("stuck"), std::string::npos);

  server.Call("POST", "/v1/events", R"({"events":[{"service":"a","name":"one","time":1},{"service":"a","name":"two","time":2}]})");
  std::string events;
  EXPECT_EQ(admin({"events"}, &events), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 2);

  EXPECT_EQ(admin({"push", "--all", "coinsreward=25"}), 0);
  EXPECT_EQ(admin({"push", "coinsreward=25"}), 2) << "a push needs a target";
  std::ofstream(keyFile) << "wrong\n";
  EXPECT_EQ(admin({"config", "set", "a=b"}), 1);
}

}  // namespace
}  // namespace server::testing
