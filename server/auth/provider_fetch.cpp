/*
 * Makes one blocking GET per call on its own libcurl handle. Any HTTP answer, error codes
 * included, returns its status and body; a failed transfer returns status 0 and an error.
 */
#include "server/auth/provider_fetch.h"

#include <curl/curl.h>

#include <mutex>

namespace server {

namespace {

constexpr size_t kMaxAnswerBytes = 1 << 20;

size_t Collect(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<std::string*>(target);
  // Taking fewer bytes than offered makes libcurl fail the transfer, so an oversized answer is
  // reported as an error, not cut short.
  if (body->size() + size * count > kMaxAnswerBytes) return 0;  // ends the transfer
  body->append(data, size * count);
  return size * count;
}

}  // namespace

ProviderAnswer ProviderGet(const std::string& url, long timeoutSeconds) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  ProviderAnswer answer;
  CURL* curl = curl_easy_init();
  if (!curl) {
    answer.error = "no HTTP client";
    return answer;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for timeouts, which would disturb other threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
  } else {
    answer.error = curl_easy_strerror(code);
    // Drops whatever part had arrived before the failure.
    answer.body.clear();
  }
  curl_easy_cleanup(curl);
  return answer;
}

}  // namespace server
