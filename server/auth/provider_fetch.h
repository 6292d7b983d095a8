// Requests of the server to the identity providers, over HTTPS (or plain HTTP for a stand-in on
// loopback): a blocking GET with a short time limit, run on the handler's thread.
#pragma once

#include <string>

namespace server {

struct ProviderAnswer {
  int status = 0;     // 0 when no answer came
  std::string body;
  std::string error;  // why no answer came
};

ProviderAnswer ProviderGet(const std::string& url, long timeoutSeconds = 10);

}  // namespace server
