/*
 * Checks HTTP requests and event streams made with curl against loopback servers in the same
 * process. A request runs in the background and comes back as a task; its continuation, like the
 * stream callbacks, runs on the main thread when the runtime advances, so the tests pump frames
 * until a condition holds. Server handlers run beside the test thread, which is why the flags they
 * share with a test are atomic. URL redaction and the stream parser are tested on their own,
 * without a network.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/event_stream_parser.h"
#include "platform/web_requests_curl.h"
#include "support/loopback_http_server.h"
#include "support/pump_until.h"

namespace {

using platform::CurlWebRequests;
using platform::HttpRequest;
using platform::HttpResponse;
using testing_support::LoopbackHttpServer;
using testing_support::LoopbackReply;
using testing_support::LoopbackRequest;
using testing_support::LoopbackStream;
using testing_support::PumpUntil;

HttpRequest Request(std::string method, std::string url, std::string body = "", double timeout = 10) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.body = std::move(body);
  request.timeoutSeconds = timeout;
  return request;
}

class WebRequestsTest : public ::testing::Test {
 protected:
  // Sends and runs frames until the answer's continuation has run on this (the main) thread.
  HttpResponse SendAndWait(CurlWebRequests& web, HttpRequest request) {
    HttpResponse answer;
    bool done = false;
    web.Send(std::move(request)).ContinueWith([&](const engine::Task<HttpResponse>& task) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      answer = task.Result();
      done = true;
    });
    EXPECT_TRUE(PumpUntil(runtime, [&] { return done; }));
    return answer;
  }

  engine::Runtime runtime;
  // Taken when the fixture is built, which happens on the thread that later runs the test and its
  // frames.
  std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(WebRequestsTest, EveryMethodCarriesItsHeadersAndBody) {
  LoopbackHttpServer server([](const LoopbackRequest& request, LoopbackReply& reply) {
    // POST alone gets 201, so a status fixed at 200 on the client's side would not pass.
    reply.status = request.method == "POST" ? 201 : 200;
    reply.headers = {{"X-Echo-Method", request.method}};
    reply.body = request.method + " " + request.target + " " + request.body;
  });
  CurlWebRequests web;
  for (std::string method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    std::string body = method == "GET" || method == "DELETE" ? "" : "{\"Coins\":160.5}";
    HttpRequest request = Request(method, server.Url("/Users/Jq8.json?print=silent"), body);
    request.headers = {{"Content-Type", "application/json"}, {"X-Client", "lexicarta"}};
    HttpResponse answer = SendAndWait(web, request);
    EXPECT_TRUE(answer.Ok()) << answer.error;
    EXPECT_EQ(answer.status, method == "POST" ? 201 : 200);
    EXPECT_EQ(answer.body, method + " /Users/Jq8.json?print=silent " + body);
    // The server sends X-Echo-Method; asking in lower case shows that case does not matter when a
    // header is looked up.
    EXPECT_EQ(answer.Header("x-echo-method"), method);

    LoopbackRequest seen = server.Requests().back();
    EXPECT_EQ(seen.method, method);
    EXPECT_EQ(seen.Header("X-Client"), "lexicarta");
    EXPECT_EQ(seen.body, body);
  }
}

TEST_F(WebRequestsTest, BinaryBodiesPassUnchangedBothWays) {
  std::string bytes;
  // Each byte value appears 16 times in the 4096, zero and line ends among them, so any handling
  // as text would show.
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(i % 256);
  LoopbackHttpServer server([](const LoopbackRequest& request, LoopbackReply& reply) {
    reply.headers = {{"Content-Type", "image/png"}};
    // Reversing the body makes the answer differ from the request, so the two directions are
    // checked apart.
    reply.body = std::string(request.body.rbegin(), request.body.rend());
  });
  CurlWebRequests web;
  HttpResponse answer = SendAndWait(web, Request("PUT", server.Url("/picture"), bytes));
  EXPECT_EQ(server.Requests().back().body, bytes);
  EXPECT_EQ(answer.body, std::string(bytes.rbegin(), bytes.rend()));
}

TEST_F(WebRequestsTest, ErrorAnswersKeepTheirStatusAndBody) {
  LoopbackHttpServer server([](const LoopbackRequest&, LoopbackReply& reply) {
    reply.status = 404;
    reply.body = R"({"error":"No advert"})";
  });
  CurlWebRequests web;
  HttpResponse answer = SendAndWait(web, Request("GET", server.Url("/v1/adverts/rewarded")));
  EXPECT_FALSE(answer.Ok());
  // An HTTP error status is still a complete answer: Ok is false, but error stays empty because
  // the exchange itself worked.
  EXPECT_TRUE(answer.error.empty());
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.body, R"({"error":"No advert"})");
}

TEST_F(WebRequestsTest, FailuresComeBackAsAnErrorWithoutStatus) {
  LoopbackHttpServer server([](const LoopbackRequest& request, LoopbackReply& reply) {
    if (request.target == "/hang") reply.hang = true;
    else reply.body = std::string(5000, 'x');
  });
  CurlWebRequests::Options small;
  // The answer to /big has 5000 bytes, five times this limit.
  small.maxAnswerBytes = 1000;
  CurlWebRequests web(small);
  struct Case {
    const char* name;
    HttpRequest request;
    // An empty part is found in any text, so those cases ask only for some error. The time limit
    // case leaves out the first letter, so either capitalisation matches.
    const char* errorPart;
  } cases[] = {
      {"refused", Request("GET", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/"), ""},
      {"time limit", Request("GET", server.Url("/hang"), "", 0.2), "imed out"},
      {"too large", Request("GET", server.Url("/big")), "larger than 1000 bytes"},
      {"not an address", Request("GET", "no-scheme at all"), ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse answer = SendAndWait(web, c.request);
    EXPECT_FALSE(answer.Ok());
    // Status 0 means there is no usable answer. That holds for the oversized one as well, although
    // its server did reply.
    EXPECT_EQ(answer.status, 0);
    EXPECT_FALSE(answer.error.empty());
    EXPECT_NE(answer.error.find(c.errorPart), std::string::npos) << answer.error;
  }
}

TEST_F(WebRequestsTest, RequestsRunConcurrentlyAndShutDownEndsTheOpenOnes) {
  LoopbackHttpServer server([](const LoopbackRequest& request, LoopbackReply& reply) {
    reply.hang = request.target == "/hang";
    reply.body = "quick";
  });
  CurlWebRequests::Options noWaitAtExit;
  noWaitAtExit.finishSecondsAtExit = 0;
  auto web = std::make_unique<CurlWebRequests>(noWaitAtExit);
  // With 60 seconds allowed, the time limit cannot end this request during the test; that is left
  // to the destructor below.
  engine::Task<HttpResponse> slow = web->Send(Request("GET", server.Url("/hang"), "", 60));
  HttpResponse quick = SendAndWait(*web, Request("GET", server.Url("/quick")));
  EXPECT_EQ(quick.body, "quick");
  EXPECT_FALSE(slow.IsCompleted());

  web.reset();
  // The task outlives the object that made it and still completes, with an error, so nothing that
  // waits on it is left hanging.
  ASSERT_TRUE(PumpUntil(runtime, [&] { return slow.IsCompleted(); }));
  EXPECT_EQ(slow.Result().error, "shut down");
}

TEST_F(WebRequestsTest, ARequestOpenAtExitStillGoesOut) {
  std::atomic<bool> answered{false};
  LoopbackHttpServer server([&](const LoopbackRequest&, LoopbackReply& reply) {
    // The pause keeps the request open while the object is being destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reply.body = R"({"accepted":1})";
    answered = true;
  });
  auto web = std::make_unique<CurlWebRequests>();
  engine::Task<HttpResponse> last = web->Send(Request("POST", server.Url("/v1/events"), R"({"events":[]})"));
  web.reset();
  // Checked straight after the reset, with no pumping in between, so the destructor itself must
  // have waited. By default it gives open requests time to finish; the test before this one sets
  // that time to 0.
  EXPECT_TRUE(answered);
  ASSERT_TRUE(PumpUntil(runtime, [&] { return last.IsCompleted(); }));
  EXPECT_EQ(last.Result().body, R"({"accepted":1})");
}

TEST_F(WebRequestsTest, LogLinesNeverCarryCredentialsOrBodies) {
  std::vector<std::string> lines;
  std::mutex linesMutex;
  engine::SetLogSink([&](engine::LogLevel, std::string_view, std::string_view message) {
    std::lock_guard lock(linesMutex);
    lines.emplace_back(message);
  });
  LoopbackHttpServer server([](const LoopbackRequest&, LoopbackReply& reply) { reply.status = 503; });
  CurlWebRequests web;
  int closed = LoopbackHttpServer::ClosedPort();
  SendAndWait(web, Request("POST", "http://127.0.0.1:" + std::to_string(closed) + "/v1/events?auth=SECRET1",
                           "{\"password\":\"BODY-SECRET\"}"));
  SendAndWait(web, Request("GET", server.Url("/v1/push/stream?token=SECRET2&x=1")));
  engine::SetLogSink(nullptr);

  // One line for each failure, the refused connection and the 503. SECRET is part of all three
  // marked texts, so one search covers both tokens and the body.
  ASSERT_EQ(lines.size(), 2u);
  for (auto& line : lines) {
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    EXPECT_NE(line.find("<redacted>"), std::string::npos) << line;
  }
}

TEST(RedactUrl, ReplacesCredentialValuesAndUserInformation) {
  // Parameter names are matched whole and without regard to case: AUTH is redacted, authority is
  // not. The value alone is replaced, so the rest of the address, fragment included, stays
  // readable. A bare auth without = has no value to hide and is left as it is.
  struct Case {
    const char* url;
    const char* logged;
  } cases[] = {
      {"http://h/Users.json?auth=abc", "http://h/Users.json?auth=<redacted>"},
      {"http://h/a?orderBy=%22x%22&AUTH=abc&limitToLast=5#top", "http://h/a?orderBy=%22x%22&AUTH=<redacted>&limitToLast=5#top"},
      {"http://h/s?token=t&key=k&access_token=a", "http://h/s?token=<redacted>&key=<redacted>&access_token=<redacted>"},
      {"https://me:pw@h:1/p?q=1", "https://<redacted>@h:1/p?q=1"},
      {"http://h/no-query", "http://h/no-query"},
      {"http://h/a?authority=ok&auth", "http://h/a?authority=ok&auth"},
  };
  for (auto& c : cases) EXPECT_EQ(platform::RedactUrl(c.url), c.logged);
}

// --- event streams

struct StreamLog {
  std::vector<std::pair<std::string, std::string>> events;
  // Each entry is the error text of one close; it is empty when the server simply ended the
  // stream.
  std::vector<std::string> closes;
  platform::StreamCallbacks Callbacks(std::thread::id mainThread) {
    return {[this, mainThread](const std::string& event, const std::string& data) {
              EXPECT_EQ(std::this_thread::get_id(), mainThread);
              events.emplace_back(event, data);
            },
            [this](const std::string& error) { closes.push_back(error); }};
  }
};

TEST_F(WebRequestsTest, StreamEventsArriveInOrderAndTheServersEndIsReported) {
  // Declared before the server, and so destroyed after it: the handler may still be reading the
  // flag while the server shuts down.
  std::atomic<bool> finish{false};
  LoopbackHttpServer server([&](const LoopbackRequest&, LoopbackReply& reply) {
    reply.headers = {{"Content-Type", "text/event-stream"}};
    reply.stream = [&](LoopbackStream& out) {
      // This write stops in the middle of a data line and the next one goes on with CRLF line
      // ends, so the event has to be put together across chunks. The opening comment line makes no
      // event.
      out.Write(": hello\n\nevent: put\ndata: {\"path\":\"/\",");
      out.Write("\"data\":1}\r\n\r\nevent: keep-alive\ndata: null\n\n");
      while (!finish && !server.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // Held back until finish is set, so the first two events are seen to arrive while the
      // connection is still open.
      out.Write("event: message\ndata: {\"data\":{\"coinsreward\":\"25\"}}\n\n");
    };
  });
  CurlWebRequests web;
  StreamLog log;
  auto stream = web.OpenEventStream(Request("GET", server.Url("/v1/push/stream?token=t")), log.Callbacks(mainThread));
  ASSERT_TRUE(PumpUntil(runtime, [&] { return log.events.size() == 2; }));
  EXPECT_TRUE(log.closes.empty());
  finish = true;
  ASSERT_TRUE(PumpUntil(runtime, [&] { return !log.closes.empty(); }));

  using Event = std::pair<std::string, std::string>;
  EXPECT_EQ(log.events, (std::vector<Event>{{"put", R"({"path":"/","data":1})"},
                                            {"keep-alive", "null"},
                                            {"message", R"({"data":{"coinsreward":"25"}})"}}));
  EXPECT_EQ(log.closes, std::vector<std::string>{""});
  // The test sets no headers on the request, so OpenEventStream adds this one.
  EXPECT_EQ(server.Requests()[0].Header("Accept"), "text/event-stream");
}

TEST_F(WebRequestsTest, RefusedOrUnreachableStreamsReportWhy) {
  LoopbackHttpServer server([](const LoopbackRequest&, LoopbackReply& reply) {
    reply.status = 401;
    reply.body = R"({"error":"Permission denied"})";
  });
  CurlWebRequests web;
  StreamLog refused, unreachable;
  auto a = web.OpenEventStream(Request("GET", server.Url("/v1/push/stream?token=bad")), refused.Callbacks(mainThread));
  auto b = web.OpenEventStream(
      Request("GET", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/s"),
      unreachable.Callbacks(mainThread));
  ASSERT_TRUE(PumpUntil(runtime, [&] { return !refused.closes.empty() && !unreachable.closes.empty(); }));
  // The text joins the status with the error field taken from the JSON body.
  EXPECT_EQ(refused.closes, std::vector<std::string>{"HTTP 401: Permission denied"});
  EXPECT_TRUE(refused.events.empty());
  ASSERT_EQ(unreachable.closes.size(), 1u);
  // The wording is left open; what counts is a single close that gives a reason.
  EXPECT_FALSE(unreachable.closes[0].empty());
}

TEST_F(WebRequestsTest, ClosingAStreamEndsTheConnectionAndDeliversNothingMore) {
  std::atomic<bool> clientGone{false};
  LoopbackHttpServer server([&](const LoopbackRequest&, LoopbackReply& reply) {
    reply.stream = [&](LoopbackStream& out) {
      out.Write("data: first\n\n");
      while (!server.Stopping() && !out.ClientGone()) {
        // Comment lines keep the connection busy without adding events to the log.
        out.Write(": ping\n\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // True only if the loop ended because the client left, and not because the server was
      // stopping at the end of the test.
      clientGone = !server.Stopping();
    };
  });
  CurlWebRequests web;
  StreamLog log;
  auto stream = web.OpenEventStream(Request("GET", server.Url("/s")), log.Callbacks(mainThread));
  ASSERT_TRUE(PumpUntil(runtime, [&] { return !log.events.empty(); }));
  stream->Close();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return clientGone.load(); }));
  // One more frame gives anything still queued the chance to arrive, which would show up in the
  // counts below.
  runtime.AdvanceFrame(1.0 / 60);
  EXPECT_EQ(log.events.size(), 1u);
  // Closing from this side does not call the close callback; it is for ends that come from the
  // server or the network.
  EXPECT_TRUE(log.closes.empty());
}

TEST(EventStreamParser, BuildsEventsFromLinesCutAnywhere) {
  using Event = std::pair<std::string, std::string>;
  struct Case {
    const char* name;
    std::string text;
    // Data lines are joined with a line feed, so a, b and a bare data field give "a\nb\n", with an
    // empty last line. A name without data makes no event and does not carry over to the next one.
    // An event is delivered at its blank line, so the unfinished second one is not.
    std::vector<Event> events;
  } cases[] = {
      {"plain", "event: put\ndata: 1\n\n", {{"put", "1"}}},
      {"no event name", "data: x\n\n", {{"message", "x"}}},
      {"CRLF and CR", "event: a\r\ndata: 1\r\n\r\nevent: b\rdata: 2\r\r", {{"a", "1"}, {"b", "2"}}},
      {"comments and other fields", ": keep\nid: 7\nretry: 10\ndata: v\n\n: again\n\n", {{"message", "v"}}},
      {"several data lines", "data: a\ndata:b\ndata\n\n", {{"message", "a\nb\n"}}},
      {"no data is no event", "event: lone\n\nevent: x\ndata: 1\n\n", {{"x", "1"}}},
      {"unfinished event waits", "data: 1\n\ndata: 2\n", {{"message", "1"}}},
  };
  for (auto& c : cases) {
    // Cuts at 0 and at the end feed one empty chunk. A cut between CR and LF is the delicate one:
    // the LF must not count as a second line end, or the event would be closed too soon.
    for (size_t cut = 0; cut <= c.text.size(); ++cut) {  // every place a chunk can end
      SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
      std::vector<Event> got;
      // The parser keeps unfinished text between feeds, so each cut gets a fresh one.
      platform::EventStreamParser parser([&](const std::string& e, const std::string& d) { got.emplace_back(e, d); });
      parser.Feed(std::string_view(c.text).substr(0, cut));
      parser.Feed(std::string_view(c.text).substr(cut));
      EXPECT_EQ(got, c.events);
    }
  }
}

}  // namespace
