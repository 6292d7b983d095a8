/*
 * Makes sure that a second start on a data folder reaches the game already running there. The
 * folder's path is hashed into a socket name; ClaimFolder first tries to hand its line to a
 * listener on that socket, and binds the socket itself when none answers. The winner then calls
 * Listen, whose thread accepts one connection at a time, checks the user, reads one line, delivers
 * it and answers OK. The destructor stops that thread before it removes the socket.
 */
#include "desktop/running_game.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/log.h"

namespace desktop {

namespace {

constexpr const char* kTag = "Desktop";
constexpr int kAnswerMillis = 2000;

// FNV-1a: the same folder always names the same socket.
std::string FolderHash(const std::string& text) {
  unsigned long long hash = 1469598103934665603ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  // Sixteen hex digits and the closing zero.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", hash);
  return out;
}

// A folder only this user owns and enters, made when missing.
bool PrivateFolder(const std::string& folder, std::string* error) {
  // An existing folder is no error yet; the checks below decide whether it can be used.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make " + folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // lstat does not follow links, so a symbolic link under this name fails the directory test. The
  // mask 077 covers the permission bits of group and others, none of which may be set.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    *error = folder + " is not a folder of this user alone";
    return false;
  }
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  // A path as long as sun_path is refused too, because the closing zero must fit.
  if (path.size() >= sizeof address->sun_path) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size());
  return true;
}

// Sends the line and waits for the game's "OK"; false when nobody listens there.
bool HandOver(const std::string& path, const std::string& line) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool taken = false;
  // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE would end this
  // process.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
    pollfd wait{fd, POLLIN, 0};
    char answer[8] = {};
    // One byte of `answer` stays zero, so it is a terminated string whatever arrives. Silence for
    // kAnswerMillis counts as not taken.
    taken = poll(&wait, 1, kAnswerMillis) == 1 && recv(fd, answer, sizeof answer - 1, 0) >= 2 &&
            std::strncmp(answer, "OK", 2) == 0;
  }
  close(fd);
  return taken;
}

// A socket left by a game that ended without removing it, and ours to remove.
void RemoveStaleSocket(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid()) unlink(path.c_str());
}

int BindAndListen(const std::string& path, std::string* error) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) {
    *error = "the socket path is too long: " + path;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot make a socket: ") + std::strerror(errno);
    return -1;
  }
  // bind creates the socket file with the permissions the umask leaves, here none for group and
  // others. The umask belongs to the whole process, so it is put back at once.
  const mode_t before = umask(077);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  umask(before);
  if (!bound || listen(fd, 8) != 0) {
    *error = "cannot listen on " + path + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string RunningGame::SocketPath(const std::string& dataDir, std::string* error) {
  std::error_code ec;
  // Different spellings of one folder, such as a relative path or a link, become one path and so
  // one socket. If that fails, the text is hashed as given.
  std::filesystem::path folder = std::filesystem::weakly_canonical(dataDir, ec);
  const std::string name = "game-" + FolderHash(ec ? dataDir : folder.string()) + ".sock";
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  // An unusable runtime folder falls through to /tmp. `error` may then hold text although a path
  // is returned, so the empty path is the sign of failure.
  if (runtimeDir && *runtimeDir && std::filesystem::is_directory(runtimeDir, ec)) {
    std::string base = std::string(runtimeDir) + "/lexicarta";
    if (PrivateFolder(base, error)) return base + "/" + name;
  }
  std::string base = "/tmp/lexicarta-" + std::to_string(getuid());
  return PrivateFolder(base, error) ? base + "/" + name : std::string();
}

std::unique_ptr<RunningGame> RunningGame::ClaimFolder(const std::string& dataDir, const std::string& link, Claim* claim,
                                                      std::string* error) {
  *claim = Claim::Failed;
  const std::string path = SocketPath(dataDir, error);
  if (path.empty()) return nullptr;
  const std::string line = link.empty() ? "OPEN\n" : "LINK " + link + "\n";
  // The hand-over comes before the removal, so that a socket somebody answers on is left alone.
  // bind fails on a path that exists, which is why the stale file must go first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (HandOver(path, line)) {
      *claim = Claim::HandedOver;
      return nullptr;
    }
    RemoveStaleSocket(path);
    int fd = BindAndListen(path, error);
    if (fd >= 0) {
      *claim = Claim::First;
      return std::unique_ptr<RunningGame>(new RunningGame(fd, path));
    }
    // Another start may have taken the folder between our two tries: hand the link to it.
  }
  return nullptr;
}

RunningGame::~RunningGame() {
  // The order matters: the thread uses fd_ until it is joined, so the socket is closed and removed
  // only afterwards. Serve sees stop_ within about 200 ms unless it is busy with a client.
  stop_ = true;
  if (listener_.joinable()) listener_.join();
  close(fd_);
  unlink(path_.c_str());
}

void RunningGame::Listen(std::function<void(const std::string&)> deliver) {
  if (listener_.joinable()) return;
  listener_ = std::thread([this, deliver = std::move(deliver)] { Serve(deliver); });
}

void RunningGame::Serve(std::function<void(const std::string&)> deliver) {
  while (!stop_) {
    pollfd waiting{fd_, POLLIN, 0};
    // The timeout lets the loop look at stop_ even when nobody connects.
    if (poll(&waiting, 1, 200) != 1) continue;
    int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    TakeOne(client, deliver);
    close(client);
  }
}

void RunningGame::TakeOne(int client, const std::function<void(const std::string&)>& deliver) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel supplies the peer's user id, so it does not depend on anything the client sends.
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
    engine::LogWarning(kTag, "a link from another user was refused");
    return;
  }
  std::string line;
  char buffer[512];
  // One recv can carry the line past kMaxLine by up to a buffer, so the length is checked again at
  // the line's end below. The timeout starts anew for each piece received.
  while (line.find('\n') == std::string::npos && line.size() <= kMaxLine) {
    pollfd waiting{client, POLLIN, 0};
    if (poll(&waiting, 1, kAnswerMillis) != 1) break;
    ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    line.append(buffer, static_cast<size_t>(got));
  }
  const size_t end = line.find('\n');
  if (end == std::string::npos || end > kMaxLine) {
    engine::LogWarning(kTag, "a second start sent no whole line of at most " + std::to_string(kMaxLine) +
                                 " bytes: nothing taken");
    return;
  }
  line.resize(end);
  // deliver runs before the OK goes out, and the sender waits kAnswerMillis for it, so deliver has
  // to return quickly. "LINK " is five characters long, hence the rest from position 5.
  if (line == "OPEN") deliver("");
  else if (line.rfind("LINK ", 0) == 0) deliver(line.substr(5));
  else return engine::LogWarning(kTag, "a second start sent something that is not a link");
  send(client, "OK\n", 3, MSG_NOSIGNAL);
}

}  // namespace desktop
