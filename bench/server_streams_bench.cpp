// Memory of held event streams: opens N streams on a running server (one player's record, as
// the game holds), reads the server's resident memory before and after, then makes one change
// and counts the streams that hear it. Prints figures; asserts nothing.
//
//   server_streams_bench --url http://127.0.0.1:8787 --pid PID [--streams 10000]
//
// bench/server/streams.sh starts a server and runs this against it.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/http/http_client.h"

namespace {

using Clock = std::chrono::steady_clock;

// The kernel reports VmRSS in kB after padding, which std::stod skips, and it stops at the unit:
// 204800 kB becomes 200.0. A process that cannot be read, or has no such line, gives 0.
double ResidentMegabytes(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// A held stream needs a descriptor of its own, and the soft limit is often below the default 10000
// streams. Raising it as far as the hard limit needs no privilege, and it changes this process
// only, not the server.
void RaiseOpenFiles() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  std::string url, pid, adminKey;
  int count = 10000;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    if (name == "--url") url = argv[i + 1];
    else if (name == "--pid") pid = argv[i + 1];
    else if (name == "--streams") count = std::stoi(argv[i + 1]);
    else if (name == "--admin-key") adminKey = argv[i + 1];
  }
  std::string host, prefix;
  int port = 0;
  if (pid.empty() || adminKey.empty() || !server::ParseHttpUrl(url, &host, &port, &prefix)) {
    std::cerr << "usage: server_streams_bench --url URL --pid PID --admin-key KEY [--streams N]\n";
    return 2;
  }
  RaiseOpenFiles();
  server::HttpClient client(host, port);
  auto signUp = nlohmann::json::parse(client.Send("POST", prefix + "/v1/accounts:signUp", R"({"deviceId":"streams"})").body);
  std::string uid = signUp["localId"], token = signUp["idToken"];
  std::string record = prefix + "/Users/" + uid + ".json";
  client.Send("PUT", record, R"({"DeviceId":"streams","UserId":")" + uid + R"(","Coins":1})", {{"Authorization", "Bearer " + token}});

  // Read after the sign-up and the first write, so that what those cost the server is not charged
  // to the streams.
  double idle = ResidentMegabytes(pid);
  std::vector<std::unique_ptr<server::EventStreamClient>> streams;
  std::string name, data, error;
  auto opening = Clock::now();
  for (int i = 0; i < count; ++i) {
    auto stream = std::make_unique<server::EventStreamClient>();
    int status = 0;
    // A stream counts as open only once it has delivered a first event, which also takes that
    // event out of the way of the count below.
    if (!stream->Open(host, port, record + "?auth=" + token, &status, &error) || !stream->Next(&name, &data, 10000)) {
      std::cerr << "stream " << i << " did not open: " << status << " " << error << "\n";
      return 1;
    }
    // Kept until main returns, because the second memory reading and the change both need every
    // stream still connected.
    streams.push_back(std::move(stream));
  }
  double opened = std::chrono::duration<double>(Clock::now() - opening).count();
  double held = ResidentMegabytes(pid);

  auto changing = Clock::now();
  client.Send("PATCH", record, R"({"Coins":2})", {{"Authorization", "Bearer " + adminKey}});
  int heard = 0;
  for (auto& stream : streams) {
    // Other events may come before the change, so up to five are read from a stream, and it is
    // counted once at most.
    for (int tries = 0; tries < 5 && stream->Next(&name, &data, 10000); ++tries) {
      if (name == "patch" || name == "put") {
        ++heard;
        break;
      }
    }
  }
  // Covers the PATCH itself and reading the streams one after another, so it is the time until the
  // last was checked.
  double spread = std::chrono::duration<double, std::milli>(Clock::now() - changing).count();
  // Growth is spread over the streams in KB: 40 MB more for 10000 streams prints as 4.10 KB a
  // stream.
  std::printf("%d streams held (opened in %.1f s): server resident memory %.1f MB (%.1f MB before them, %.2f KB a stream); "
              "%d heard one change within %.0f ms\n",
              count, opened, held, idle, (held - idle) * 1024.0 / count, heard, spread);
  return heard == count ? 0 : 1;
}
