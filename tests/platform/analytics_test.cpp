/*
 * Checks how analytics events are gathered, batched and sent as JSON to an intake's /v1/events.
 * The first test sends through curl to a loopback server, so the body is read as a server gets it;
 * the other two install a fake web facility and move time by hand through the runtime. In each
 * test the web facility is installed before the BatchedAnalytics that sends through it, and so
 * outlives it when the locals are destroyed in reverse order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/analytics_batch.h"
#include "platform/web_requests_curl.h"
#include "support/fake_web_requests.h"
#include "support/installed_facility.h"
#include "support/loopback_http_server.h"
#include "support/pump_until.h"

namespace {

using nlohmann::json;
using platform::AttributionEvent;
using platform::BatchedAnalytics;
using testing_support::FakeWebRequests;
using testing_support::Installed;

TEST(Analytics, TheThreeServicesReachTheIntakeInItsForm) {
  engine::Runtime runtime;
  std::string body;
  std::mutex bodyMutex;
  testing_support::LoopbackHttpServer server([&](const testing_support::LoopbackRequest& request,
                                                 testing_support::LoopbackReply& reply) {
    std::lock_guard lock(bodyMutex);
    // A request with another target or content type leaves the body empty, so the wait below fails
    // instead of the test parsing the wrong thing. The lock is needed because the handler runs
    // while the test thread is polling the same string.
    body = request.target == "/v1/events" && request.Header("Content-Type") == "application/json" ? request.body : "";
    reply.body = R"({"accepted":6,"rejected":[]})";
  });
  Installed<platform::Web, platform::CurlWebRequests> web;
  BatchedAnalytics analytics(runtime, server.Url());

  analytics.LogEvent("level_end", {{"level_num", 12LL}, {"user_coins", 160.5}, {"user_id", std::string("Jq8")}});
  analytics.SetCurrentScreen("Maps", "Maps");
  // The second field becomes the event's name when it is filled, and the type then goes into the
  // params as event_type. With an empty second field, as in the next call, the type itself is the
  // name.
  analytics.SendAttributionA({"level_achieved", "Level_12", {{"level", "12"}}, {{"user_id", "Jq8"}}});
  analytics.SendAttributionA({"complete_registration", "", {{"referral_source", "Anonymous"}}, {}});
  analytics.SendAttributionB("af_rate", {{"af_rating_value", "4"}, {"af_max_rating_value", "5"}});
  analytics.UpdateUninstallToken("push-token-secret");
  analytics.Flush();
  ASSERT_TRUE(testing_support::PumpUntil(runtime, [&] {
    std::lock_guard lock(bodyMutex);
    return !body.empty();
  }));

  EXPECT_EQ(body.find("push-token-secret"), std::string::npos);
  json events = json::parse(body)["events"];
  ASSERT_EQ(events.size(), 6u);
  for (auto& event : events) EXPECT_TRUE(event["time"].is_number());
  EXPECT_EQ(events[0]["service"], "analytics");
  EXPECT_EQ(events[0]["name"], "level_end");
  EXPECT_EQ(events[0]["userId"], "Jq8");
  EXPECT_EQ(events[0]["params"], json::parse(R"({"level_num":{"int":12},"user_coins":{"double":160.5},
                                                  "user_id":{"string":"Jq8"}})"));
  EXPECT_EQ(events[1]["name"], "screen_view");
  EXPECT_EQ(events[1]["params"], json::parse(R"({"screen_name":{"string":"Maps"},"screen_class":{"string":"Maps"}})"));
  EXPECT_EQ(events[2]["service"], "attribution_a");
  EXPECT_EQ(events[2]["name"], "Level_12");
  EXPECT_EQ(events[2]["params"], json::parse(R"({"event_type":{"string":"level_achieved"},"level":{"string":"12"},
                                                  "user_id":{"string":"Jq8"}})"));
  EXPECT_EQ(events[3]["name"], "complete_registration");
  // The level_end event got its userId from its user_id parameter; this one was sent without any,
  // so the field is absent rather than empty.
  EXPECT_FALSE(events[3].contains("userId"));
  EXPECT_EQ(events[4]["service"], "attribution_b");
  EXPECT_EQ(events[4]["params"]["af_rating_value"], json::parse(R"({"string":"4"})"));
  EXPECT_EQ(events[5]["name"], "uninstall_token");
  // The token is sent as a 32-character hash; the search of the whole body above shows that the
  // raw text is not in it.
  EXPECT_EQ(events[5]["params"]["token_hash"]["string"].get<std::string>().size(), 32u);
}

TEST(Analytics, BatchesGoOutOnTimeOrWhenFull) {
  engine::Runtime runtime;
  Installed<platform::Web, FakeWebRequests> web;
  web->answer = [](const platform::HttpRequest&) { return FakeWebRequests::Status(200, R"({"accepted":1})"); };
  BatchedAnalytics analytics(runtime, "http://server", {5, 3});
  auto sentCounts = [&] {
    std::vector<size_t> counts;
    for (auto& request : web->sent) counts.push_back(json::parse(request.body)["events"].size());
    return counts;
  };

  analytics.LogEvent("a", {});
  analytics.LogEvent("b", {});
  // 4.5 seconds is under the limit of 5 given above. One more second makes 5.5, and the two
  // waiting events go out as one batch.
  runtime.AdvanceSeconds(4.5, 0.1);
  EXPECT_TRUE(web->sent.empty());
  runtime.AdvanceSeconds(1, 0.1);
  EXPECT_EQ(sentCounts(), std::vector<size_t>{2});
  EXPECT_EQ(web->sent[0].url, "http://server/v1/events");
  EXPECT_EQ(web->sent[0].method, "POST");

  // The third event fills the batch, which goes out inside LogEvent: no frame is run before the
  // count is checked.
  for (const char* name : {"c", "d", "e"}) analytics.LogEvent(name, {});
  EXPECT_EQ(sentCounts(), (std::vector<size_t>{2, 3}));
  EXPECT_EQ(analytics.Gathered(), 0u);
}

TEST(Analytics, AFailedBatchIsDroppedNotRetried) {
  engine::Runtime runtime;
  Installed<platform::Web, FakeWebRequests> web;
  std::vector<std::string> lines;
  engine::SetLogSink([&](engine::LogLevel, std::string_view, std::string_view line) { lines.emplace_back(line); });
  web->answer = [&](const platform::HttpRequest&) {
    // The request is already in sent when its answer is asked for, so size 1 means the first
    // batch, which fails. The second batch is accepted in part.
    return web->sent.size() == 1 ? FakeWebRequests::NetworkError()
                                 : FakeWebRequests::Status(200, R"({"accepted":1,"rejected":[{"index":1,"error":"name is required"}]})");
  };
  BatchedAnalytics analytics(runtime, "http://server");
  // JSON has no way to write NaN, so the parameter has to go while the event itself stays.
  analytics.LogEvent("lost", {{"user_coins", std::nan("")}});
  analytics.Flush();
  runtime.AdvanceFrame(0.1);
  analytics.LogEvent("next", {});
  // A nameless event is still sent. The refusal comes from the intake, which names the event by
  // its index in the batch, here 1.
  analytics.LogEvent("", {});
  analytics.Flush();
  runtime.AdvanceFrame(0.1);
  // The sink writes into the local lines, so it is taken out before that vector is destroyed.
  engine::SetLogSink(nullptr);

  ASSERT_EQ(web->sent.size(), 2u);
  json first = json::parse(web->sent[0].body)["events"];
  EXPECT_EQ(first[0]["params"], json::object());  // the NaN parameter was left out
  json second = json::parse(web->sent[1].body)["events"];
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0]["name"], "next");
  auto logged = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](auto& line) { return line.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(logged("a batch of 1 events was dropped: Couldn't connect to server"));
  EXPECT_TRUE(logged("the intake refused 1 of 2 events, the first for: name is required"));
}

}  // namespace
