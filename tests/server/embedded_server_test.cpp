// The in-process server the game starts: no settings, generated secrets, seeded content.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "server/embedded_server.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Starts the in-process server on temporary directories and talks to it over loopback HTTP,
// checking its getters against what comes back on the wire. One test gives only a data directory,
// uses the generated keys to write and to make a link, then starts again on the same directory to
// see that keys and data persist. The other writes a seed tree to disk, starts with it, changes it
// and starts once more. In both, the first server is destroyed before the second opens the same
// data directory.
EmbeddedOptions In(const std::string& dataDir) {
  EmbeddedOptions options;
  options.dataDir = dataDir;
  return options;
}

// An ofstream does not create directories, so the parents are made first. Opening truncates, so a
// second call with the same path replaces the text, and the temporary stream is closed by the end
// of the statement, before a server reads the file.
void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(EmbeddedServer, StartsWithoutSettingsAndKeepsSecretsPrivate) {
  std::string dataDir = TempDir("embedded") + "/data";
  std::string error;
  auto embedded = EmbeddedServer::Start(In(dataDir), &error);
  ASSERT_TRUE(embedded) << error;
  EXPECT_EQ(embedded->BaseUrl(), "http://127.0.0.1:" + std::to_string(embedded->Port()));
  EXPECT_EQ(embedded->LinkDomain(), "127.0.0.1:" + std::to_string(embedded->Port()));
  EXPECT_EQ(embedded->Bucket(), "lexicarta");
  for (const char* name : {"signing.key", "admin.key", "webapi.key"}) {
    struct stat info {};
    ASSERT_EQ(stat((dataDir + "/" + name).c_str(), &info), 0) << name;
    // The mask drops the file type bits; 0600 leaves read and write to the owner and nothing to
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  std::string adminKey = embedded->AdminKey();
  EXPECT_EQ(adminKey.size(), 64u);

  HttpClient client("127.0.0.1", embedded->Port());
  EXPECT_EQ(client.Send("PUT", "/Messages/1.json", R"({"Title":"hi"})", {{"Authorization", "Bearer " + adminKey}}).status, 200);
  auto link = client.Send("POST", "/v1/shortLinks?key=" + embedded->WebApiKey(), R"({"longDynamicLink":"https://x.test/?invited_by=a"})");
  EXPECT_EQ(link.status, 200);
  std::string shortLink = Json(link)["shortLink"];
  EXPECT_EQ(shortLink.rfind(embedded->BaseUrl() + "/", 0), 0u) << "short links resolve at the embedded server";

  // The old server has to go first, so that the next one reads its keys and data back from disk.
  embedded.reset();
  auto again = EmbeddedServer::Start(In(dataDir), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->AdminKey(), adminKey) << "secrets are generated once";
  HttpClient second("127.0.0.1", again->Port());
  EXPECT_EQ(Json(second.Send("GET", "/Messages/1.json", "", {{"Authorization", "Bearer " + adminKey}})), json::parse(R"({"Title":"hi"})"));
}

TEST(EmbeddedServer, SeedsContentOnEveryStart) {
  std::string root = TempDir("seed");
  std::string seed = root + "/seed";
  Write(seed + "/storage/AssetBundles/networklevels1_android", "levels v1");
  Write(seed + "/config.json", R"({"entries":{"bundle_version":"7"}})");
  Write(seed + "/adverts/rewarded/house.json", R"({"title":"House","seconds":5})");
  Write(seed + "/adverts/rewarded/house.png", "PNG1");
  std::string error;
  // The object name is one path segment, so the slash of AssetBundles/networklevels1_android is
  // sent as %2F.
  std::string target = "/v0/b/lexicarta/o/AssetBundles%2Fnetworklevels1_android?alt=media";
  {
    // The enclosing braces end this server before the seed files change. Port 0 lets the system
    // pick a free port.
    auto embedded = EmbeddedServer::Start({root + "/data", "127.0.0.1:0", seed, {}}, &error);
    ASSERT_TRUE(embedded) << error;
    HttpClient client("127.0.0.1", embedded->Port());
    EXPECT_EQ(client.Get(target).body, "levels v1");
    json entries = Json(client.Get("/v1/config"))["entries"];
    EXPECT_EQ(entries["bundle_version"], "7");
    EXPECT_EQ(entries["clue_price"], "10") << "seeded entries sit over the built-in ones";
    EXPECT_EQ(Json(client.Get("/v1/adverts/rewarded"))["title"], "House");
    EXPECT_EQ(client.Get("/v1/adverts/rewarded/house/image").body, "PNG1");
  }
  Write(seed + "/storage/AssetBundles/networklevels1_android", "levels v2");
  Write(seed + "/config.json", R"({"entries":{"bundle_version":"8"}})");
  auto embedded = EmbeddedServer::Start({root + "/data", "127.0.0.1:0", seed, {}}, &error);
  ASSERT_TRUE(embedded) << error;
  HttpClient client("127.0.0.1", embedded->Port());
  EXPECT_EQ(client.Get(target).body, "levels v2") << "rebuilt content replaces the old";
  EXPECT_EQ(Json(client.Get("/v1/config"))["entries"]["bundle_version"], "8");

  // A missing seed directory makes the start fail with its path in the error, rather than run
  // without content.
  EXPECT_FALSE(EmbeddedServer::Start({root + "/other", "127.0.0.1:0", root + "/no-such-seed", {}}, &error));
  EXPECT_NE(error.find("no-such-seed"), std::string::npos) << error;
}

}  // namespace
}  // namespace server::testing
