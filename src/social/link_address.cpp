/*
 * Judges links by plain text scanning, without a URL parser. WhyNotOurs is the gate: length and
 * characters come first, then the scheme, and the host only for http and https. ShortLinkCode
 * looks at neither scheme nor host, so the two answer separate questions about one link.
 */
#include "social/link_address.h"

#include <algorithm>
#include <cctype>

namespace lex::link_address {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool AllOf(const std::string& value, size_t maxLength, bool (*allowed)(unsigned char)) {
  return !value.empty() && value.size() <= maxLength && std::all_of(value.begin(), value.end(), [allowed](char c) {
    return allowed(static_cast<unsigned char>(c));
  });
}

bool IsKeyChar(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; }
bool IsAlnum(unsigned char c) { return std::isalnum(c) != 0; }

// "https://host:port/path?x" -> "host:port".
std::string HostOf(const std::string& url) {
  // Needs a "://" in the url, which WhyNotOurs has checked: a failed find plus 3 would wrap round
  // to 2. A port or a user part before '@' stays in the result, so it must match too.
  const size_t start = url.find("://") + 3;
  const size_t end = url.find_first_of("/?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::optional<std::string> WhyNotOurs(const std::string& url, const std::vector<std::string>& linkDomains) {
  if (url.empty()) return "the link is empty";
  if (url.size() > kMaxLinkLength) return "the link is longer than " + std::to_string(kMaxLinkLength) + " characters";
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return "the link holds a character that cannot stand in an address";
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos || schemeEnd == 0) return "the link has no scheme";
  const std::string scheme = Lower(url.substr(0, schemeEnd));
  // The app's own scheme is enough by itself; no host is compared.
  if (scheme == kAppScheme) return std::nullopt;
  if (scheme != "https" && scheme != "http") return "the link's scheme \"" + scheme + "\" is not ours";
  const std::string host = Lower(HostOf(url));
  for (const std::string& domain : linkDomains)
    if (!domain.empty() && host == Lower(domain)) return std::nullopt;
  return "the link's host \"" + host + "\" is not our link domain";
}

std::optional<std::string> ShortLinkCode(const std::string& url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return std::nullopt;
  const size_t slash = url.find('/', schemeEnd + 3);
  if (slash == std::string::npos) return std::nullopt;
  std::string code = url.substr(slash + 1);
  // A query or a further path fails here too, since '?' and '/' are not alphanumeric.
  if (code.size() < 8 || code.size() > 20 || !AllOf(code, 20, IsAlnum)) return std::nullopt;
  return code;
}

bool IsPlayerKey(const std::string& value) { return AllOf(value, 128, IsKeyChar); }

bool IsRewardCode(const std::string& value) { return AllOf(value, 64, IsAlnum); }

std::string ForLog(const std::string& url) {
  std::string out = url;
  for (const char* key : {"coinsreward=", "spinsreward="}) {
    size_t at = out.find(key);
    if (at == std::string::npos) continue;
    const size_t value = at + std::string(key).size();
    const size_t end = std::min(out.find('&', value), out.size());
    // "coinsreward=ABCDEFGH&x=1" becomes "coinsreward=ABCD...&x=1"; a value of four characters or
    // fewer stays whole.
    if (end - value > 4) out.replace(value + 4, end - value - 4, "...");
  }
  return out;
}

}  // namespace lex::link_address
