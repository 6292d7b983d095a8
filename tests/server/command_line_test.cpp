// The serve and admin commands: refusals with exit code 2, and operator tasks end to end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/app/command_line.h"
#include "server/rules/access_rules.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

// Runs a command inside the test process with its two streams caught in strings. A null pointer
// drops that stream's text; a given string is overwritten, not appended to, so one variable can
// serve several runs.
int RunCommand(const std::vector<std::string>& args, std::string* output = nullptr, std::string* errors = nullptr) {
  std::ostringstream out, err;
  int code = RunCommandLine(args, out, err);
  if (output) *output = out.str();
  if (errors) *errors = err.str();
  return code;
}

TEST(CommandLine, ServeRefusesBadSettingsWithExitCodeTwo) {
  std::string dir = TempDir("cli");
  // The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
  // before its path is handed on.
  auto settings = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };
  // Holds a port for the whole test, so that the case that listens on the same one has to fail.
  TestServer busy(StoreKind::kSqlite);
  ASSERT_TRUE(busy.Ok());
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Valid on its own, so the cases that add --listen or --store to it fail through that option
  // alone.
  std::string good = settings("good.json", R"({"dataDir":")" + dir + R"(/data"})");
  // Building the list writes the settings files, so they exist before the first command runs.
  // Among the faults are a misspelt setting name, a number given as a string and a rule that
  // breaks off after its operator.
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

TEST(CommandLine, CheckRulesNamesTheSpotAndRunsTheTableBesideTheRules) {
  std::string dir = TempDir("check");
  auto file = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };
  std::string out, err;
  std::string defaults = file("default.json", AccessRules::DefaultRulesText());
  // The name matters: default.cases.json beside default.json is picked up without --cases.
  file("default.cases.json", AccessRules::DefaultRulesCases());
  EXPECT_EQ(RunCommand({"check-rules", defaults}, &out, &err), 0) << err;
  EXPECT_NE(out.find("29 of 29 cases as expected"), std::string::npos) << out;

  std::string broken = file("broken.json", "{\n  \"rules\": {\n    \"a\": {\".read\": \"auth != null && data.vall()\"}\n  }\n}\n");
  EXPECT_EQ(RunCommand({"check-rules", broken}, &out, &err), 2);
  EXPECT_NE(err.find("broken.json:3:42: rule /a/.read: unknown method 'vall'"), std::string::npos) << err;
  std::string notJson = file("notjson.json", "{\"rules\": {\"a\": {\".read\": true,}}}");
  EXPECT_EQ(RunCommand({"check-rules", notJson}, &out, &err), 2);
  EXPECT_NE(err.find("notjson.json:1:"), std::string::npos) << err;

  std::string rules = file("open.json", R"({"rules":{"a":{".read":"auth != null"}}})");
  // The first case is wrong on purpose: the rule denies a signed-out read and the table expects it
  // allowed. That gives exit code 1, while rules that cannot be parsed give 2; the second case
  // still runs and counts.
  std::string cases = file("elsewhere.json", R"({"cases":[{"name":"signed out","auth":null,"read":"/a","allow":true},
    {"name":"signed in","auth":{"uid":"u1"},"read":"/a","allow":true}]})");
  EXPECT_EQ(RunCommand({"check-rules", rules, "--cases", cases}, &out, &err), 1);
  EXPECT_NE(err.find("case 1 (\"signed out\"): expected allow, the rules deny"), std::string::npos) << err;
  EXPECT_NE(out.find("1 of 2 cases as expected"), std::string::npos) << out;
  EXPECT_EQ(RunCommand({"check-rules", rules}, &out, &err), 0) << "no table beside it: the rules only parse";
  EXPECT_EQ(RunCommand({"check-rules"}, &out, &err), 2);

  std::string bounds = file("bounds.json", R"({"maxCoins": 500})");
  EXPECT_EQ(RunCommand({"print-default-rules", "--config", bounds}, &out, &err), 0);
  EXPECT_NE(out.find("newData.val() <= 500"), std::string::npos) << "the bounds come from the settings";
}

TEST(CommandLine, AdminCarriesOutOperatorTasks) {
  TestServer server(StoreKind::kSqlite);
  ASSERT_TRUE(server.Ok());
  std::string dir = TempDir("admin");
  std::string keyFile = dir + "/key";
  // The file ends in a newline and the commands below still succeed, so the newline is not taken
  // as part of the key.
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
  // The slash of the uploaded name is written %2F here, because the object name is a single path
  // segment.
  EXPECT_EQ(server.Call("GET", "/v0/b/lexicarta/o/AssetBundles%2Fnetworklevels1_android?alt=media").body, "BUNDLE");

  EXPECT_EQ(admin({"message", "3", "Hello", "New levels", "--os", "Android"}), 0);
  // The id is given as text and stored as a number; Show is true though no option sets it.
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
  // One line for each event, so two sent events make two newlines.
  EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 2);

  EXPECT_EQ(admin({"push", "--all", "coinsreward=25"}), 0);
  EXPECT_EQ(admin({"push", "coinsreward=25"}), 2) << "a push needs a target";
  // The key file is read again on each run, so this change takes effect at once. A key the server
  // refuses gives 1, a command line that is wrong in itself gives 2.
  std::ofstream(keyFile) << "wrong\n";
  EXPECT_EQ(admin({"config", "set", "a=b"}), 1);
}

}  // namespace
}  // namespace server::testing
