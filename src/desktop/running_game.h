// RunningGame: one game per data folder and user. The first game started on a data folder
// listens on a local socket of its own, in a folder only its user can enter; a later start on
// the same folder hands its link (or nothing) to that game and ends, instead of opening a
// second window over the same preferences. The listener takes only connections of the same
// user and only one short line from each ("LINK <url>" or "OPEN").
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace desktop {

class RunningGame {
 public:
  enum class Claim { First, HandedOver, Failed };
  static constexpr size_t kMaxLine = 4096;

  // Claims the data folder. First: this process is the game (the answer holds the listener,
  // not yet listening). HandedOver: another game took `link`. Failed: neither, `error` says
  // why; the caller may run the game without the socket.
  static std::unique_ptr<RunningGame> ClaimFolder(const std::string& dataDir, const std::string& link, Claim* claim,
                                                  std::string* error);
  // The socket of a data folder: in $XDG_RUNTIME_DIR, else in a folder of this user under /tmp.
  static std::string SocketPath(const std::string& dataDir, std::string* error);

  ~RunningGame();
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // Starts taking links; `deliver` runs on the listener's thread with each link handed over
  // ("" for a start without a link).
  void Listen(std::function<void(const std::string&)> deliver);

 private:
  RunningGame(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void Serve(std::function<void(const std::string&)> deliver);
  void TakeOne(int client, const std::function<void(const std::string&)>& deliver);

  int fd_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

}  // namespace desktop
