// Links that open the game as the game reads them: which are ours, the values they carry, when
// they wait and when they are handled, and the making of a short link when the service fails.
#include <gtest/gtest.h>

#include "platform/deep_links.h"
#include "platform/settings.h"
#include "player/cloud_fixture.h"
#include "player/log_capture.h"
#include "social/dynamic_link_controller.h"
#include "social/link_address.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

using testing_support::Json;

// The value runs from the "=" after an exact key to the next "&", the "#" or the end of the text.
// An absent key, a key without "=", a longer key that merely begins the same way, and an empty key
// all give an empty text.
TEST(LinkAddress, GetURLValueReadsOneParameterWhereverItStands) {
  struct Case {
    const char* url;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"https://go.lexicarta.app?invited_by=u1", "invited_by", "u1"},
      {"lexicarta://go.lexicarta.app/?invited_by=u1&utm=mail", "invited_by", "u1"},  // the key not last
      {"https://go.lexicarta.app/?a=1&coinsreward=Ab12#top", "coinsreward", "Ab12"},
      {"https://go.lexicarta.app/?invited_by=u1&invited_by=u2", "invited_by", ""},  // twice: nothing
      {"https://go.lexicarta.app/?other=1", "invited_by", ""},
      {"https://go.lexicarta.app/?invited_by", "invited_by", ""},
      {"https://go.lexicarta.app/?invited_byX=u1", "invited_by", ""},
      {"", "invited_by", ""},
      {"https://go.lexicarta.app/?invited_by=u1", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DynamicLinkController::GetURLValue(c.url, c.key), c.value) << c.url;
}

// A link is ours when its scheme is accepted and its whole host equals a listed one. Comparing
// only the start of the host would take "go.lexicarta.app.evil.example", and the table holds that
// case.
TEST(LinkAddress, OnlyOurLinksOfASaneLengthAreTaken) {
  // The first entry includes its port, as the local address in the table does, so host and port
  // are matched together.
  const std::vector<std::string> ours = {"127.0.0.1:8787", "go.lexicarta.app"};
  struct Case {
    std::string url;
    bool taken;
  };
  // Scheme and host match in capitals too. A bare host without a scheme, a space inside the
  // address and one more than 3000 characters long are refused even though the host is right.
  const Case cases[] = {
      {"lexicarta://go.lexicarta.app/?invited_by=u1", true},
      {"https://go.lexicarta.app?invited_by=u1", true},
      {"HTTPS://GO.LEXICARTA.APP/Ab12Cd34", true},
      {"http://127.0.0.1:8787/?coinsreward=Ab12", true},
      {"https://evil.example/?coinsreward=Ab12", false},
      {"https://go.lexicarta.app.evil.example/?invited_by=u1", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"go.lexicarta.app/?invited_by=u1", false},
      {"https://go.lexicarta.app/?invited_by=u 1", false},
      {"https://go.lexicarta.app/?x=" + std::string(3000, 'a'), false},
      {"", false},
  };
  // WhyNotOurs returns a reason on refusal and nothing on acceptance, so the result is negated.
  // The failure text is cut to 80 characters to keep the oversized address out of the output.
  for (const Case& c : cases)
    EXPECT_EQ(!link_address::WhyNotOurs(c.url, ours).has_value(), c.taken) << c.url.substr(0, 80);
}

// These checks look at form alone. A reward code that is all digits passes, while one with a
// percent sign fails; a player key can't contain a path step. For the log, a code is cut to its
// first four characters and the parameters after it stay readable.
TEST(LinkAddress, ShortLinksAndTheValuesLinksCarry) {
  EXPECT_EQ(link_address::ShortLinkCode("http://127.0.0.1:8787/Ab12Cd34Ef"), "Ab12Cd34Ef");
  EXPECT_FALSE(link_address::ShortLinkCode("http://127.0.0.1:8787/?invited_by=u1"));
  EXPECT_FALSE(link_address::ShortLinkCode("http://127.0.0.1:8787/short"));
  EXPECT_TRUE(link_address::IsPlayerKey("Jq8-x_Z"));
  EXPECT_FALSE(link_address::IsPlayerKey("../Users"));
  EXPECT_FALSE(link_address::IsPlayerKey(std::string(129, 'a')));
  EXPECT_TRUE(link_address::IsRewardCode("1000000"));  // only the server can tell it is no code
  EXPECT_FALSE(link_address::IsRewardCode("Ab12%00"));
  EXPECT_EQ(link_address::ForLog("lexicarta://x/?coinsreward=ABCDEFGH12345678&a=1"), "lexicarta://x/?coinsreward=ABCD...&a=1");
}

class DynamicLinkTest : public testing_support::CloudFixture {
 protected:
  // The delivered links and the settings are shared by the whole process, so both are put into a
  // known state before the controller exists, and again in the destructor so that the next test
  // starts without them.
  DynamicLinkTest() {
    platform::DeepLinks::Install(nullptr);
    platform::Settings::Current().Set("linkDomain", "links.test");
    links = game.runtime.CreateObject("links")->AddComponent<DynamicLinkController>();
  }
  ~DynamicLinkTest() override {
    platform::DeepLinks::Install(nullptr);
    platform::Settings::Current().Set("linkDomain", "");
  }
  // Counts the requests whose path matches exactly. The tests use it to tell a link that was
  // merely collected from one that was sent to the server.
  int Requests(const std::string& path) const {
    return static_cast<int>(std::count_if(backend->requests.begin(), backend->requests.end(),
                                          [&](const auto& seen) { return seen.path == path; }));
  }

  DynamicLinkController* links = nullptr;
};

// One count tracks the whole life of the links: 0 while they are collected, 1 after the first
// StartURLHandler, 2 after a link delivered live, and still 2 after a second run.
TEST_F(DynamicLinkTest, LinksWaitUntilTheMapHasOpenedAndThenComeAtOnce) {
  // Delivered before InitDynamicLink, yet it appears in awaitingLinks afterwards, so the platform
  // side has to hold a link until someone listens. The foreign link offered next isn't stored.
  platform::DeepLinks::Get().Deliver("https://links.test/?coinsreward=EarlyCode");  // before anyone listens
  links->InitDynamicLink();
  links->OnDynamicLink("https://elsewhere.test/?coinsreward=Nope");
  SignIn();
  EXPECT_EQ(links->awaitingLinks, std::vector<std::string>{"https://links.test/?coinsreward=EarlyCode"});
  EXPECT_EQ(Requests("/v1/rewardLinks:redeem"), 0) << "collected, not handled";

  links->StartURLHandler();
  Settle();
  EXPECT_EQ(Requests("/v1/rewardLinks:redeem"), 1);
  platform::DeepLinks::Get().Deliver("https://links.test/?spinsreward=LateCode");
  Settle();
  EXPECT_EQ(Requests("/v1/rewardLinks:redeem"), 2) << "after the map opened a new link is handled as it comes";
  links->StartURLHandler();
  Settle();
  EXPECT_EQ(Requests("/v1/rewardLinks:redeem"), 2) << "each link once for the same player";
}

// The offline run must leave the link waiting instead of using it up. The total of one request
// shows both that nothing was sent offline and that the second run sent it once.
TEST_F(DynamicLinkTest, ALinkOfferedWhileOfflineWaitsForTheNextRun) {
  SignIn();
  links->awaitingLinks = {"https://links.test/?coinsreward=Code1"};
  online->connected = false;
  links->StartURLHandler();
  Settle();
  online->connected = true;
  links->StartURLHandler();
  Settle();
  EXPECT_EQ(Requests("/v1/rewardLinks:redeem"), 1);
}

// The four answers fail at different stages: a refusing status, a body that isn't JSON, valid JSON
// whose link has an unacceptable scheme, and no connection at all, given as status 0. The caller
// sees the same two calls for each of them.
TEST_F(DynamicLinkTest, TheLinkCallbackGetsAnEmptyTextFirstThenTheErrorText) {
  SignIn();
  const std::string error = TextUtils::GetLocalText("ERROR_LINK");
  for (platform::HttpResponse failure : {platform::HttpResponse{403, R"({"error":"API key not valid"})", {}, ""},
                                         platform::HttpResponse{200, "not json", {}, ""},
                                         platform::HttpResponse{200, R"({"shortLink":"javascript:x"})", {}, ""},
                                         platform::HttpResponse{0, "", {}, "connection refused"}}) {
    backend->overrides["/v1/shortLinks"] = {failure};
    std::vector<std::string> answers;
    links->GenerateLink(DynamicLinkController::INVITED_BY, [&](std::string link) { answers.push_back(link); });
    Settle();
    EXPECT_EQ(answers, (std::vector<std::string>{"", error})) << failure.body << failure.error;
  }
  // Without a player the error comes alone, with no empty text before it. There is no Settle here,
  // so the callback must run before GenerateLink returns.
  CommonData::dbUser.reset();
  std::vector<std::string> answers;
  links->GenerateLink(DynamicLinkController::INVITED_BY, [&](std::string link) { answers.push_back(link); });
  EXPECT_EQ(answers, std::vector<std::string>{error}) << "no player, no invitation link";
}

// The key contains "&" so that escaping is tested: joined unescaped, the query would split there
// and the server would read "k" instead of "k&1".
TEST_F(DynamicLinkTest, TheShortLinkRequestCarriesTheLongLinkOfThePlayer) {
  SignIn("u1");
  platform::Settings::Current().Set("webApiKey", "k&1");
  backend->overrides["/v1/shortLinks"] = {platform::HttpResponse{200, R"({"shortLink":"https://links.test/Ab12Cd34"})", {}, ""}};
  std::string link;
  links->GenerateLink(DynamicLinkController::INVITED_BY, [&](std::string answer) { link = answer; });
  Settle();
  EXPECT_EQ(link, "https://links.test/Ab12Cd34");
  // The last request recorded is taken as the one for the short link, so nothing else may be sent
  // between GenerateLink and this line.
  const auto& sent = backend->requests.back();
  EXPECT_EQ(sent.query.at("key"), "k&1");
  const Json body = Json::parse(sent.body);
  // The long link is the domain followed directly by "?invited_by=" and the player's id, with no
  // slash between them. GetURLValue reads that form as well.
  EXPECT_EQ(body["dynamicLinkInfo"]["link"], "https://links.test?invited_by=u1");
  EXPECT_EQ(body["dynamicLinkInfo"]["domainUriPrefix"], "links.test");
  EXPECT_EQ(body["dynamicLinkInfo"]["navigationInfo"]["enableForcedRedirect"], true);
  // The fixture's destructor clears the link domain but not this key, so the test puts it back
  // itself.
  platform::Settings::Current().Set("webApiKey", "");
}

}  // namespace
}  // namespace lex
