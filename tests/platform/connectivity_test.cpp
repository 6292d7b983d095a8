/*
 * Checks the monitor that asks a server's /healthz at an interval and tells its listeners each
 * result and each change. Two tests count the checks against a fake web facility with time moved
 * by hand; the last uses curl and a loopback server. Checks are started from runtime frames, so
 * nothing is sent until frames run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/connectivity_health.h"
#include "platform/web_requests_curl.h"
#include "support/fake_web_requests.h"
#include "support/installed_facility.h"
#include "support/loopback_http_server.h"
#include "support/pump_until.h"

namespace {

using platform::HealthConnectivityMonitor;
using platform::HttpResponse;
using platform::Reachability;
using testing_support::FakeWebRequests;
using testing_support::Installed;

// The listeners hold a pointer to this object and are not removed, so it must stay in place for as
// long as frames can make the monitor call them.
struct Heard {
  std::vector<bool> checks;
  std::vector<bool> changes;
  void Listen(HealthConnectivityMonitor& monitor) {
    monitor.onCheckComplete.AddListener([this](bool connected, Reachability reachability) {
      EXPECT_EQ(reachability, connected ? Reachability::ReachableViaNetwork : Reachability::NotReachable);
      checks.push_back(connected);
    });
    monitor.onStatusChanged.AddListener([this](bool connected) { changes.push_back(connected); });
  }
};

TEST(ConnectivityMonitor, ChecksEveryIntervalAndReportsChanges) {
  engine::Runtime runtime;
  Installed<platform::Web, FakeWebRequests> web;
  std::vector<HttpResponse> answers = {FakeWebRequests::Status(200), FakeWebRequests::Status(200),
                                       FakeWebRequests::Status(503), FakeWebRequests::NetworkError(),
                                       FakeWebRequests::Status(200)};
  // The request is recorded before its answer is asked for, so the first check takes index 0. A
  // sixth check would make at() throw.
  web->answer = [&](const platform::HttpRequest&) { return answers.at(web->sent.size() - 1); };

  HealthConnectivityMonitor monitor(runtime, "http://127.0.0.1:8787", 10, 5);
  Heard heard;
  heard.Listen(monitor);
  EXPECT_TRUE(web->sent.empty());
  runtime.AdvanceFrame(0.1);  // the first check goes out on the next frame
  ASSERT_EQ(web->sent.size(), 1u);
  EXPECT_EQ(web->sent[0].url, "http://127.0.0.1:8787/healthz");
  EXPECT_EQ(web->sent[0].method, "GET");
  EXPECT_EQ(web->sent[0].timeoutSeconds, 5);
  EXPECT_TRUE(monitor.IsConnected());
  // The first check went out at 0.1, so the next is due at 10.1; the time here reaches 9.6.
  runtime.AdvanceSeconds(9.5, 0.1);
  EXPECT_EQ(web->sent.size(), 1u);
  runtime.AdvanceSeconds(31, 0.1);  // checks at 10.1, 20.1, 30.1 and 40.1

  EXPECT_EQ(web->sent.size(), 5u);
  EXPECT_EQ(heard.checks, (std::vector<bool>{true, true, false, false, true}));
  // The first success counts as a change, repeated results do not. The 503 and the network error
  // are both "not connected", so together they make one change.
  EXPECT_EQ(heard.changes, (std::vector<bool>{true, false, true}));
}

TEST(ConnectivityMonitor, WaitsForAnOpenCheckBeforeTheNext) {
  engine::Runtime runtime;
  Installed<platform::Web, FakeWebRequests> web;
  web->hold = true;
  web->answer = [](const platform::HttpRequest&) { return FakeWebRequests::Status(200); };
  HealthConnectivityMonitor monitor(runtime, "http://server", 10, 5);
  Heard heard;
  heard.Listen(monitor);

  // Thirty seconds span several intervals of 10, yet the unanswered check holds back the others.
  runtime.AdvanceSeconds(30, 0.1);
  EXPECT_EQ(web->sent.size(), 1u);
  EXPECT_TRUE(heard.checks.empty());
  web->Release();
  runtime.AdvanceFrame(0.1);
  EXPECT_EQ(heard.checks, std::vector<bool>{true});
  // After the answer, 10.5 seconds bring one more check: the intervals missed in the meantime are
  // not caught up.
  runtime.AdvanceSeconds(10.5, 0.1);
  EXPECT_EQ(web->sent.size(), 2u);
}

TEST(ConnectivityMonitor, AsksTheRealBackendOverTheNetwork) {
  engine::Runtime runtime;
  testing_support::LoopbackHttpServer server([](const testing_support::LoopbackRequest& request,
                                                testing_support::LoopbackReply& reply) {
    reply.status = request.target == "/healthz" ? 200 : 404;
    reply.body = R"({"status":"ok"})";
  });
  Installed<platform::Web, platform::CurlWebRequests> web;
  HealthConnectivityMonitor monitor(runtime, server.Url(), 1, 1);
  Heard heard;
  heard.Listen(monitor);
  ASSERT_TRUE(testing_support::PumpUntil(runtime, [&] { return !heard.checks.empty(); }));
  EXPECT_TRUE(monitor.IsConnected());

  // With the server stopped, a later check fails, and that alone must turn the state to not
  // connected.
  server.Stop();
  ASSERT_TRUE(testing_support::PumpUntil(runtime, [&] { return !monitor.IsConnected(); }));
  EXPECT_EQ(heard.changes, (std::vector<bool>{true, false}));
}

}  // namespace
