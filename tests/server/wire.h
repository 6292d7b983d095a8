// A raw socket conversation with a running server: bytes out exactly as written, bytes in as
// they come, for tests of the HTTP front itself.
#pragma once

#include <string>

namespace server::testing {

class Wire {
 public:
  explicit Wire(int port, int receiveTimeoutMs = 10000);
  ~Wire();
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;

  bool Connected() const { return connected_; }
  // False when the peer no longer takes bytes (it closed or reset the connection).
  bool Send(const std::string& bytes);
  // Shuts the sending side: the peer reads the end of the stream, answers may still come.
  void FinishSending();
  // Reads until `count` occurrences of `marker` arrived, the peer closed or the timeout passed.
  std::string ReadUntil(const std::string& marker, int count = 1);
  bool PeerClosed();

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace server::testing
