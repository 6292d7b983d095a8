// Hostile input on every route answers 4xx with the protocol's error shape, and the server keeps
// serving: bodies nested far too deep, text that is not UTF-8, values of the wrong kind.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Nested(2) is "[[]]". The brackets balance, so the text is well-formed JSON and only its depth
// can be the reason for a refusal.
std::string Nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Each test gets a server of its own. When it does not start, the ASSERT in SetUp keeps the test
// body from running.
class InputHardeningTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Ok()); }
  TestServer server{StoreKind::kSqlite};
};

TEST_F(InputHardeningTest, DeeplyNestedBodiesAreRefusedOnEveryJsonRoute) {
  Player player = server.SignUp();
  struct Route {
    std::string method, target, credential;
  };
  std::string web = "?key=" + std::string(TestServer::kWebApiKey);
  std::vector<Route> routes = {
      {"PUT", "/Users/x.json", ""},          {"PUT", "/Users/x.json", TestServer::kAdminKey},
      {"PATCH", "/a.json", ""},              {"POST", "/a.json", player.token},
      {"POST", "/v1/accounts:signUp", ""},   {"POST", "/v1/token", ""},
      {"PUT", "/v1/config", TestServer::kAdminKey}, {"PATCH", "/v1/config", TestServer::kAdminKey},
      {"POST", "/v1/shortLinks" + web, ""},  {"POST", "/v1/push/register", player.token},
      {"POST", "/v1/push/send", TestServer::kAdminKey}, {"POST", "/v1/events", ""},
      {"PUT", "/v1/adverts/rewarded/spring", TestServer::kAdminKey},
  };
  // 100,000 levels overflowed the stack of a recursive copy; 40 levels only need a clear "no".
  for (size_t levels : {size_t{100000}, size_t{40}}) {
    // Both depths go through every route, 26 calls in all. The deep round comes first, so the
    // shallow one also shows that the server still answers after it.
    for (const auto& route : routes) {
      auto result = server.Call(route.method, route.target, Nested(levels), route.credential);
      EXPECT_EQ(result.status, 400) << route.method << " " << route.target << " at " << levels << " levels";
      EXPECT_TRUE(Json(result).contains("error")) << result.body;
    }
  }
  // The loop accepts any error text; this pins the exact one for a database write that is only 40
  // levels deep.
  EXPECT_EQ(Json(server.Call("PUT", "/a.json", Nested(40), TestServer::kAdminKey)), json({{"error", "Data too deep"}}));
  EXPECT_EQ(server.Call("GET", "/healthz").status, 200);
}

TEST_F(InputHardeningTest, TextThatIsNotUtf8AnswersBadRequest) {
  struct Case {
    std::string method, target, body, error;
  };
  // The bytes FF and FE never occur in UTF-8, C0 AF is an overlong form of "/", and ED A0 80
  // encodes a surrogate. In the PATCH case the bytes stand raw in the body, so the complaint is
  // about the JSON and not about a key.
  std::vector<Case> cases = {
      {"PUT", "/a/%FF%FE.json", "1", "Invalid key: not UTF-8"},
      {"GET", "/a/%C0%AF.json", "", "Invalid key: not UTF-8"},
      {"PATCH", "/a.json", "{\"b/\xC0\xAF\": 1}", "Invalid JSON body"},
      {"GET", "/a/%ED%A0%80.json", "", "Invalid key: not UTF-8"},
      {"POST", "/v0/b/lexicarta/o?name=%FF%FE", "bytes", "Invalid object name"},
  };
  for (const auto& c : cases) {
    // Sent with the admin key, so a refusal comes from the text and not from missing rights.
    auto result = server.Admin(c.method, c.target, c.body);
    EXPECT_EQ(result.status, 400) << c.target;
    EXPECT_EQ(Json(result), json({{"error", c.error}})) << c.target;
  }
  // C3 A9 is the proper two-byte form of an accented e. It guards against a check that would
  // refuse everything outside ASCII.
  EXPECT_EQ(server.Admin("PUT", "/a/caf%C3%A9.json", "1").status, 200) << "well-formed UTF-8 keys stay fine";
}

TEST_F(InputHardeningTest, ValuesOfTheWrongKindAnswerBadRequest) {
  struct Case {
    std::string method, target, body, credential;
  };
  // Each body is valid JSON with one field of the wrong kind: an object as the refresh token, an
  // array as the grant type, text where "all" should be a boolean. The last case carries its value
  // in the query string instead, 5000 levels deep.
  std::vector<Case> cases = {
      {"POST", "/v1/token", R"({"grant_type":"refresh_token","refresh_token":{"$ne":""}})", ""},
      {"POST", "/v1/token", R"({"grant_type":["refresh_token"],"refresh_token":"x"})", ""},
      {"POST", "/v1/push/send", R"({"all":"yes","data":{"coinsreward":"1"}})", TestServer::kAdminKey},
      {"GET", "/a.json?orderBy=" + Q("\"v\"") + "&equalTo=" + Q(Nested(5000)), "", TestServer::kAdminKey},
  };
  for (const auto& c : cases) {
    auto result = server.Call(c.method, c.target, c.body, c.credential);
    EXPECT_EQ(result.status, 400) << c.target << " " << c.body;
    EXPECT_TRUE(Json(result).contains("error")) << result.body;
  }
}

}  // namespace
}  // namespace server::testing
