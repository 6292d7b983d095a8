// What keeps slow, greedy or many clients from starving the server: the whole-head deadline,
// the minimum body rate, per-address caps, the budget for bodies in memory, and staying
// responsive when descriptors run out. Counts and times are small and bounded.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <thread>

#include "server/http/http_server.h"
#include "server_fixture.h"
#include "server_process.h"
#include "support/wait_or_kill.h"
#include "wire.h"

namespace server::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

std::unique_ptr<HttpServer> StartFront(HttpServerOptions options) {
  auto front = std::make_unique<HttpServer>(std::move(options), [](const Request& request, Response& response) {
    response.Json(200, json{{"path", request.path}, {"peer", request.peer}, {"bytes", request.body.size()}}.dump());
  });
  std::string error;
  EXPECT_TRUE(front->Start(&error)) << error;
  return front;
}

// Sends `bytes` one at a time `gap` apart; answers what the server said, if it cut in first.
std::string Trickle(Wire& wire, const std::string& bytes, std::chrono::milliseconds gap) {
  for (char c : bytes) {
    if (!wire.Send(std::string(1, c))) break;
    std::this_thread::sleep_for(gap);
  }
  return wire.ReadUntil("\r\n\r\n");
}

TEST(ConnectionLimits, AHeadThatTricklesIsCutOffAtItsDeadline) {
  HttpServerOptions options;
  options.loop.headTimeoutMs = 300;
  auto front = StartFront(options);
  // Every byte comes well within the old per-byte timeout; the head as a whole does not.
  std::vector<std::unique_ptr<Wire>> wires;
  for (int i = 0; i < 20; ++i) wires.push_back(std::make_unique<Wire>(front->Port(), 3000));
  std::string head = "GET /slow HTTP/1.1\r\nX-Padding: " + std::string(40, 'p') + "\r\n\r\n";
  std::vector<std::thread> senders;
  std::vector<std::string> answers(wires.size());
  for (size_t i = 0; i < wires.size(); ++i)
    senders.emplace_back([&, i] { answers[i] = Trickle(*wires[i], head, 50ms); });
  for (auto& sender : senders) sender.join();
  for (const auto& answer : answers) {
    EXPECT_NE(answer.find("408"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Request header timeout"), std::string::npos);
  }
}

TEST(ConnectionLimits, ABodyBelowTheMinimumRateIsCutOff) {
  HttpServerOptions options;
  options.loop.bodyGraceMs = 200;
  options.loop.minBodyBytesPerSecond = 1000;
  auto front = StartFront(options);
  Wire slow(front->Port(), 3000);
  ASSERT_TRUE(slow.Send("PUT /up HTTP/1.1\r\nContent-Length: 100000\r\n\r\n"));
  std::string answer = Trickle(slow, std::string(100, 'x'), 20ms);  // 50 bytes a second
  EXPECT_NE(answer.find("408"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Request body too slow"), std::string::npos);

  Wire steady(front->Port());
  ASSERT_TRUE(steady.Send("PUT /up HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"));
  EXPECT_NE(steady.ReadUntil("}").find("\"bytes\":3"), std::string::npos) << "a body that keeps up is served";
}

TEST(ConnectionLimits, BodiesInMemoryShareOneBudget) {
  HttpServerOptions options;
  options.loop.limits.maxBodyBytes = 1 << 20;
  options.bodyBudgetBytes = 1 << 20;
  auto front = StartFront(options);
  std::string big = "PUT /big HTTP/1.1\r\nContent-Length: 800000\r\n\r\n";
  Wire first(front->Port());
  ASSERT_TRUE(first.Send(big + std::string(1000, 'a')));  // holds 800 KB of the budget, stalls
  std::this_thread::sleep_for(100ms);

  Wire second(front->Port());
  ASSERT_TRUE(second.Send(big));
  std::string refused = second.ReadUntil("}");
  EXPECT_NE(refused.find("503"), std::string::npos) << refused;
  EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos);
  Wire small(front->Port());
  ASSERT_TRUE(small.Send("PUT /small HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"));
  EXPECT_NE(small.ReadUntil("}").find("200 OK"), std::string::npos) << "what is left of the budget still serves";

  ASSERT_TRUE(first.Send(std::string(799000, 'a')));
  EXPECT_NE(first.ReadUntil("}").find("\"bytes\":800000"), std::string::npos);
  Wire again(front->Port());
  ASSERT_TRUE(again.Send(big + std::string(800000, 'b')));
  EXPECT_NE(again.ReadUntil("}").find("\"bytes\":800000"), std::string::npos) << "the budget came back";
}

TEST(ConnectionLimits, EachAddressHasARequestRate) {
  HttpServerOptions options;
  options.addresses.requestsPerSecond = 0.1;  // slow enough that no token comes back during the test
  options.addresses.burst = 3;
  options.addresses.trustedProxies = {};
  auto front = StartFront(options);
  HttpClient client("127.0.0.1", front->Port());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client.Get("/n").status, 200) << "within the burst";
  HttpResult limited = client.Get("/n");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.headers["retry-after"], "10");
  EXPECT_EQ(Json(limited), json({{"error", "Too many requests"}}));
}

TEST(ConnectionLimits, EachAddressHasAConnectionCap) {
  HttpServerOptions options;
  options.addresses.maxConnections = 3;
  options.addresses.trustedProxies = {};
  auto front = StartFront(options);
  std::vector<std::unique_ptr<Wire>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<Wire>(front->Port()));
  Wire fourth(front->Port());
  std::string answer = fourth.ReadUntil("}");
  EXPECT_NE(answer.find("429"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Too many connections"), std::string::npos);
  held.pop_back();
  std::string freed;
  for (int tries = 0; tries < 50 && freed.find("200 OK") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(20ms);
    Wire again(front->Port());
    if (again.Send("GET /n HTTP/1.1\r\n\r\n")) freed = again.ReadUntil("}");
  }
  EXPECT_NE(freed.find("200 OK"), std::string::npos) << "a closed connection makes room";
}

TEST(ConnectionLimits, BehindATrustedProxyTheForwardedAddressCounts) {
  HttpServerOptions options;
  options.addresses.requestsPerSecond = 0.1;
  options.addresses.burst = 2;
  options.addresses.trustedProxies = {"127.0.0.1"};
  auto front = StartFront(options);
  HttpClient client("127.0.0.1", front->Port());
  HeaderList dana{{"X-Forwarded-For", "203.0.113.9, 10.0.0.7"}};
  EXPECT_EQ(Json(client.Send("GET", "/n", "", dana))["peer"], "10.0.0.7");
  EXPECT_EQ(client.Send("GET", "/n", "", dana).status, 200);
  EXPECT_EQ(client.Send("GET", "/n", "", dana).status, 429);
  EXPECT_EQ(client.Send("GET", "/n", "", {{"X-Forwarded-For", "10.0.0.8"}}).status, 200) << "another client behind it";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(client.Get("/n").status, 200) << "the proxy's own requests are not capped";
}

// 300 connections that only wait, against a process allowed 128 descriptors: the old server
// spun and stopped answering; now waiting connections give way and health checks are served.
TEST(ConnectionLimits, IdleConnectionsGiveWayWhenDescriptorsRunShort) {
  std::string dir = TempDir("nofile");
  std::ofstream(dir + "/settings.json") << json{{"listen", "127.0.0.1:0"}, {"dataDir", dir}, {"workers", 2}}.dump();
  ServerProcess process(dir + "/settings.json", 128);
  ASSERT_TRUE(process.Ok()) << process.Output();
  std::vector<std::unique_ptr<Wire>> idle;
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<Wire>(process.Port(), 2000));
  // While the flood is still being sorted out a health check may hear "busy"; it is answered
  // at once either way, and served as soon as the waiting connections have made room.
  HttpClient health("127.0.0.1", process.Port(), 5000);
  int status = 0;
  for (int tries = 0; tries < 40 && status != 200; ++tries) {
    status = health.Get("/healthz").status;
    EXPECT_TRUE(status == 200 || status == 503) << status;
    if (status != 200) std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(status, 200);
  long before = process.CpuTicks();
  std::this_thread::sleep_for(1s);
  EXPECT_LT(process.CpuTicks() - before, sysconf(_SC_CLK_TCK) / 3) << "the server must not spin";
  EXPECT_EQ(health.Get("/healthz").status, 200);
}

// Out of descriptors for real (a child process takes all it has left): new connections are
// accepted with the spare descriptor and turned away at once, and the server serves again as
// soon as descriptors are free.
TEST(ConnectionLimits, WithNoDescriptorLeftNewConnectionsAreTurnedAwayNotLeftHanging) {
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{256, 256};
    setrlimit(RLIMIT_NOFILE, &limit);
    HttpServer front(HttpServerOptions{}, [](const Request&, Response& response) { response.Json(200, "{}"); });
    std::string error;
    if (!front.Start(&error)) _exit(3);
    std::vector<int> hogged;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) hogged.push_back(fd);
    int port = front.Port();
    if (write(ready[1], &port, sizeof port) != sizeof port) _exit(4);
    char byte;
    if (read(release[0], &byte, 1) != 1) _exit(5);
    for (int fd : hogged) close(fd);
    if (read(release[0], &byte, 1) != 1) _exit(6);
    _exit(0);
  }
  // The child's ends are closed here, so that a child that dies early ends the read below.
  close(ready[1]);
  close(release[0]);
  int port = 0;
  ASSERT_EQ(read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  {
    Wire turnedAway(port, 3000);
    std::string answer = turnedAway.ReadUntil("}");
    EXPECT_NE(answer.find("503"), std::string::npos) << answer;
  }
  HttpClient client("127.0.0.1", port, 3000);
  EXPECT_NE(client.Get("/x").status, 200);
  ASSERT_EQ(write(release[1], "r", 1), 1);
  int status = 0;
  for (int tries = 0; tries < 50 && status != 200; ++tries) {
    std::this_thread::sleep_for(50ms);
    HttpClient fresh("127.0.0.1", port, 3000);
    status = fresh.Get("/x").status;
  }
  EXPECT_EQ(status, 200) << "served again once descriptors were free";
  ASSERT_EQ(write(release[1], "r", 1), 1);
  EXPECT_EQ(testing_support::WaitOrKill(child, 10).exitCode, 0);
}

}  // namespace
}  // namespace server::testing
