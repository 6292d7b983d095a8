// The page a browser gets for one of our links: it tries to open the game through its own
// scheme ("lexicarta://…") and, when nothing took the link after a moment, goes on to the
// game's page in the store. Everything put in the page is escaped for where it stands, and the
// page may run only its own script.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/http/http_message.h"

namespace server {

inline constexpr const char* kAppScheme = "lexicarta";

// "https://host/?a=1" -> "lexicarta://host/?a=1".
std::string AppLinkFor(const std::string& webLink);

// The store pages for the game named in a link's `dynamicLinkInfo` (the game's own identifier
// when the link names none).
struct StorePages {
  std::string android;
  std::string ios;
};
StorePages StorePagesFor(const nlohmann::json& linkInfo);

// Fills `response` with the page (200, text/html, its content security policy).
void AnswerLinkLanding(Response& response, const std::string& appLink, const StorePages& store);

}  // namespace server
