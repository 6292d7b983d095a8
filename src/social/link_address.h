// Reading the addresses of links that open the game: whether a link is ours (the app's own
// scheme, or http(s) on our link domain), within the length we take and free of anything that
// cannot stand in an address; the code of a short link; and the checks on the values a link
// carries (a player key, a reward code). Pure functions of their arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lex::link_address {

inline constexpr const char* kAppScheme = "lexicarta";
inline constexpr size_t kMaxLinkLength = 2048;

// Why a link is not taken, or nothing when it is ours. `linkDomains` are the hosts of our
// links ("go.lexicarta.app", "127.0.0.1:8787"), compared without case.
std::optional<std::string> WhyNotOurs(const std::string& url, const std::vector<std::string>& linkDomains);
// The code of a short link ("https://<domain>/<code>", nothing after the code), or nothing.
std::optional<std::string> ShortLinkCode(const std::string& url);
// A player key as the server makes them: letters, digits, '-' and '_', at most 128.
bool IsPlayerKey(const std::string& value);
// A reward code as the server makes them: letters and digits, at most 64.
bool IsRewardCode(const std::string& value);
// The link with the values of reward parameters cut short, for the log.
std::string ForLog(const std::string& url);

}  // namespace lex::link_address
