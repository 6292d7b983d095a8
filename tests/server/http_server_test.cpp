// The request parser and the HTTP front as a client meets it on the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "server/http/http_server.h"
#include "server/http/request_parser.h"
#include "wire.h"

namespace server {
namespace {

using testing::Wire;

// Checks the request parser on bytes in memory, then a running HttpServer through raw connections.
// The parser stops when the head is complete and takes the body only after Admit, so the tests act
// as its owner: feed, admit, feed the rest, take the request. The server tests write request text
// themselves and search the returned bytes. Their handlers either fill the response at once or
// take a Reply through Later, which another thread calls afterwards.
struct ParseCase {
  std::string name;
  std::string bytes;
  RequestParser::State state;
  int errorStatus;
};

TEST(RequestParser, AcceptsWellFormedRequestsAndRefusesTheRest) {
  ParserLimits limits;
  // Small limits keep the cases short: a Content-Length of 11 is over 10, and a header value of
  // 300 letters is over 200.
  limits.maxBodyBytes = 10;
  limits.maxHeaderBytes = 200;
  using S = RequestParser::State;
  // The partial body announces three bytes and brings two, so the parser must still be waiting
  // when the input runs out.
  std::vector<ParseCase> cases = {
      {"get", "GET /a.json?x=1 HTTP/1.1\r\nHost: h\r\n\r\n", S::kComplete, 0},
      {"body", "PUT /a.json HTTP/1.1\r\nContent-Length: 3\r\n\r\n123", S::kComplete, 0},
      {"partial body", "PUT /a.json HTTP/1.1\r\nContent-Length: 3\r\n\r\n12", S::kNeedMore, 0},
      {"no target slash", "GET a.json HTTP/1.1\r\n\r\n", S::kError, 400},
      {"bad version", "GET / HTTP/2.0\r\n\r\n", S::kError, 400},
      {"garbage", "\x01\x02\r\n\r\n", S::kError, 400},
      {"header without colon", "GET / HTTP/1.1\r\nBroken\r\n\r\n", S::kError, 400},
      {"bad length", "PUT / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", S::kError, 400},
      {"negative length", "PUT / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", S::kError, 400},
      {"two lengths", "PUT / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", S::kError, 400},
      {"body too large", "PUT / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", S::kError, 413},
      {"chunked", "PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", S::kError, 501},
      {"header too large", "GET / HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n", S::kError, 431},
  };
  for (const auto& c : cases) {
    // Fed whole and fed one byte at a time, the outcome is the same.
    for (size_t step : {c.bytes.size(), size_t{1}}) {
      RequestParser parser(limits);
      size_t pos = 0;
      while (pos < c.bytes.size() && parser.GetState() == S::kNeedMore) {
        // Feed may take fewer bytes than offered, since it stops at the end of the head, so the
        // position moves by what was used and not by the step.
        size_t used = parser.Feed(c.bytes.data() + pos, std::min(step, c.bytes.size() - pos));
        pos += used;
        if (parser.GetState() == S::kHeadComplete) parser.Admit();
        // Without this, a Feed that takes nothing while more is needed would loop forever.
        if (used == 0) break;
      }
      if (parser.GetState() == S::kHeadComplete) parser.Admit();
      EXPECT_EQ(parser.GetState(), c.state) << c.name << " step " << step;
      // Rows that expect no error carry 0 as a filler, which is not compared.
      if (c.state == S::kError) {
        EXPECT_EQ(parser.ErrorStatus(), c.errorStatus) << c.name;
      }
    }
  }
}

TEST(RequestParser, SplitsPathQueryHeadersAndLeavesTheNextRequest) {
  RequestParser parser(ParserLimits{});
  std::string bytes = "PATCH /Users/a%20b.json?auth=t%2B1&print=pretty HTTP/1.1\r\nX-Thing:  v \r\n"
                      "Content-Length: 2\r\n\r\n{}GET / HTTP/1.1\r\n\r\n";
  size_t used = parser.Feed(bytes.data(), bytes.size());
  ASSERT_EQ(parser.GetState(), RequestParser::State::kHeadComplete) << "the body waits for the owner's go-ahead";
  EXPECT_EQ(parser.Peek().path, "/Users/a%20b.json");
  parser.Admit();
  // The second call starts where the first stopped and takes just the two body bytes, so the sum
  // marks where the next request begins.
  used += parser.Feed(bytes.data() + used, bytes.size() - used);
  ASSERT_EQ(parser.GetState(), RequestParser::State::kComplete);
  EXPECT_EQ(bytes.substr(used), "GET / HTTP/1.1\r\n\r\n");
  Request request = parser.TakeRequest();
  EXPECT_EQ(request.method, "PATCH");
  EXPECT_EQ(request.path, "/Users/a%20b.json");
  // Query values are decoded, %2B becoming a plus sign, while the path above keeps its %20 as
  // sent.
  EXPECT_EQ(request.Query("auth"), "t+1");
  EXPECT_EQ(request.Query("print"), "pretty");
  // Sent as X-Thing with spaces around the value: the name is found in lower case and the value
  // comes back trimmed.
  EXPECT_EQ(request.Header("x-thing"), "v");
  EXPECT_EQ(request.body, "{}");
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<HttpServer>(HttpServerOptions{}, [](const Request& request, Response& response) {
      response.status = 200;
      response.contentType = "text/plain";
      // Echoing method, path and body lets a test tell from the answer which request it belongs
      // to.
      response.body = request.method + " " + request.path + " " + request.body;
    });
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }
  std::unique_ptr<HttpServer> server;
};

TEST_F(HttpServerTest, AnswersPipelinedRequestsInOrderOnOneConnection) {
  Wire wire(server->Port());
  ASSERT_TRUE(wire.Connected());
  ASSERT_TRUE(wire.Send("GET /one HTTP/1.1\r\n\r\nPUT /two HTTP/1.1\r\nContent-Length: 1\r\n\r\nxGET /three HTTP/1.1\r\n\r\n"));
  std::string answers = wire.ReadUntil("HTTP/1.1 200", 3);
  size_t one = answers.find("GET /one"), two = answers.find("PUT /two x"), three = answers.find("GET /three");
  // Only the last position needs this check: a missing earlier answer gives npos, the largest
  // value, and fails a comparison below.
  ASSERT_NE(three, std::string::npos) << answers;
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
}

TEST_F(HttpServerTest, SendsContinueBeforeTheBodyAndClosesAfterErrors) {
  Wire wire(server->Port());
  wire.Send("PUT /x HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
  // The body is held back until the interim answer has come, as a client sending Expect would do.
  EXPECT_NE(wire.ReadUntil("\r\n\r\n", 1).find("HTTP/1.1 100 Continue"), std::string::npos);
  wire.Send("body");
  EXPECT_NE(wire.ReadUntil("PUT /x body", 1).find("PUT /x body"), std::string::npos);

  Wire bad(server->Port());
  bad.Send("NOT A REQUEST\r\n\r\n");
  std::string answer = bad.ReadUntil("Connection: close", 1);
  EXPECT_NE(answer.find("HTTP/1.1 400"), std::string::npos) << answer;
  // After a malformed request the server must close the connection itself, not only announce it in
  // the header.
  EXPECT_TRUE(bad.PeerClosed());

  Wire old(server->Port());
  old.Send("GET /old HTTP/1.0\r\n\r\n");
  EXPECT_NE(old.ReadUntil("GET /old", 1).find("Connection: close"), std::string::npos) << "HTTP/1.0 closes by default";
}

// One loop, whose handler answers /later requests only when the test says so.
class LaterAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpServerOptions options;
    options.workers = 1;
    server = std::make_unique<HttpServer>(options, [this](const Request& request, Response& response) {
      // The returned Reply is discarded uncalled, which is what makes the server answer 500 on its
      // own.
      if (request.path == "/dropped") return (void)response.Later();
      if (request.path != "/later") return response.Json(200, "\"now\"");
      // The handler runs on the server's thread while AnswerOne takes replies on the test's
      // thread, so both lock around the list.
      std::lock_guard<std::mutex> lock(mutex);
      waiting.push_back(response.Later());
    });
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }
  // Answers the oldest waiting request from a thread of its own, once it has come.
  void AnswerOne(const std::string& body) {
    std::optional<Reply> reply;
    // Tries 500 times with 10 ms between, about five seconds, because the request may not have
    // reached the handler yet. The lock is released before each sleep so the handler can add to
    // the list.
    for (int i = 0; i < 500 && !reply; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!waiting.empty()) {
          reply = waiting.front();
          waiting.erase(waiting.begin());
        }
      }
      if (!reply) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(reply) << "no request came";
    // Joined at once, so the reply has been called by the time AnswerOne returns.
    std::thread([reply, body] {
      Response response;
      response.Json(200, body);
      (*reply)(std::move(response));
    }).join();
  }
  std::mutex mutex;
  std::vector<Reply> waiting;
  // Declared last and so destroyed first, while the mutex and the list that its handler uses still
  // exist.
  std::unique_ptr<HttpServer> server;
};

TEST_F(LaterAnswerTest, AWaitingAnswerHoldsUpNeitherOtherConnectionsNorTheOrderOfItsOwn) {
  Wire slow(server->Port()), quick(server->Port());
  // The second request could be answered immediately, but it shares the connection with one still
  // waiting and must not overtake it.
  ASSERT_TRUE(slow.Send("PUT /later HTTP/1.1\r\nContent-Length: 1\r\n\r\nxGET /now HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(quick.Send("GET /now HTTP/1.1\r\n\r\n"));
  // Read before AnswerOne is called, so this answer arrives while the only worker still has a
  // request pending.
  EXPECT_NE(quick.ReadUntil("\"now\"").find("\"now\""), std::string::npos) << "the same loop serves others meanwhile";
  AnswerOne("\"committed\"");
  std::string answers = slow.ReadUntil("HTTP/1.1 200", 2);
  size_t committed = answers.find("\"committed\""), now = answers.find("\"now\"");
  ASSERT_NE(now, std::string::npos) << answers;
  EXPECT_LT(committed, now) << "the pipelined request is answered after the one before it";
}

TEST_F(LaterAnswerTest, APeerThatStoppedSendingStillHearsItsAnswer) {
  Wire wire(server->Port());
  ASSERT_TRUE(wire.Send("GET /later HTTP/1.1\r\n\r\n"));
  // Ends the sending side while the answer is still owed; the server must not take that for a
  // connection nobody reads. It closes once the answer is out.
  wire.FinishSending();
  AnswerOne("\"late\"");
  EXPECT_NE(wire.ReadUntil("\"late\"").find("\"late\""), std::string::npos);
  EXPECT_TRUE(wire.PeerClosed());
}

TEST_F(LaterAnswerTest, AReplyNeverMadeAnswers500AndOneForAClosedConnectionGoesNowhere) {
  Wire dropped(server->Port());
  ASSERT_TRUE(dropped.Send("GET /dropped HTTP/1.1\r\n\r\n"));
  EXPECT_NE(dropped.ReadUntil("Internal error").find("HTTP/1.1 500"), std::string::npos);
  {
    Wire gone(server->Port());
    // The connection ends with this block, before any answer; AnswerOne still finds the waiting
    // reply and calls it.
    ASSERT_TRUE(gone.Send("GET /later HTTP/1.1\r\n\r\n"));
  }
  AnswerOne("\"too late\"");
  // A fresh connection shows that the server goes on serving after the late reply.
  Wire next(server->Port());
  ASSERT_TRUE(next.Send("GET /now HTTP/1.1\r\n\r\n"));
  EXPECT_NE(next.ReadUntil("\"now\"").find("\"now\""), std::string::npos);
}

TEST(HttpServer, RefusesAPortInUse) {
  HttpServer first(HttpServerOptions{}, [](const Request&, Response&) {});
  std::string error;
  ASSERT_TRUE(first.Start(&error));
  HttpServerOptions options;
  // The first server stays alive to the end of the test, so its port is still taken when the
  // second tries to listen.
  options.port = first.Port();
  HttpServer second(options, [](const Request&, Response&) {});
  EXPECT_FALSE(second.Start(&error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
}  // namespace server
