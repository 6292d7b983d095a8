/*
 * Sends raw bytes to a loopback port and reads back whatever arrives, so tests control exactly
 * what goes over the connection. The receive timeout set by the constructor bounds each wait in
 * ReadUntil and PeerClosed.
 */
#include "wire.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server::testing {

Wire::Wire(int port, int receiveTimeoutMs) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
  timeval timeout{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

Wire::~Wire() { close(fd_); }

bool Wire::Send(const std::string& bytes) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could end
  // the test process.
  return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void Wire::FinishSending() { shutdown(fd_, SHUT_WR); }

std::string Wire::ReadUntil(const std::string& marker, int count) {
  std::string got;
  char buffer[4096];
  auto occurrences = [&] {
    int n = 0;
    for (size_t pos = got.find(marker); pos != std::string::npos; pos = got.find(marker, pos + 1)) ++n;
    return n;
  };
  // Searches all the text again after each read, so a marker split across two reads is still
  // found.
  while (occurrences() < count) {
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

bool Wire::PeerClosed() {
  char byte;
  // Zero means the peer closed in order; a timeout or error gives -1 and counts as not closed.
  return recv(fd_, &byte, 1, 0) == 0;
}

}  // namespace server::testing
