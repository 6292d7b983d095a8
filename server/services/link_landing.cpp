/*
 * Builds a self-contained HTML page that tries an app link and falls back to a store page, along
 * with the headers that restrict it. AppLinkFor and StorePagesFor turn a web link and its info
 * into plain addresses, which AnswerLinkLanding places both in markup and in script. Each place
 * has its own escaping: HtmlEscaped for attributes and ScriptString for JavaScript literals. The
 * script and style are hashed from the same strings that go into the page, because a browser
 * refuses inline code whose hash differs by a single byte. Nothing is kept between calls.
 */
#include "server/services/link_landing.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace server {

namespace {

// The game's identifier in the stores when a link names none (the game's own default).
constexpr const char* kDefaultPackage = "app.lexicarta.game";

// Works on one character at a time, so an ampersand it adds is not escaped again: a"b becomes
// a&quot;b. Both quote marks are covered, which makes the result fit attributes quoted either way.
std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A JavaScript string literal that cannot end the script element or the string early.
std::string ScriptString(const std::string& text) {
  // JSON quoting gives a valid literal. The ASCII flag escapes all other characters, and the
  // replace handler substitutes invalid UTF-8 where the default would throw.
  std::string quoted = nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  std::string out;
  for (char c : quoted) {
    // JSON leaves these three characters alone, yet the HTML parser looks for a closing script tag
    // even inside a string. The escapes mean the same characters to JavaScript.
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else out += c;
  }
  return out;
}

// Gives a source expression for the policy header. The text must be exactly what stands between
// the tags, with no added space or line break.
std::string Sha256Source(const std::string& text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  // The encoded length includes the closing NUL, so the buffer can be read as a C string below.
  std::vector<char> encoded(sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL));
  sodium_bin2base64(encoded.data(), encoded.size(), digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(encoded.data()) + "'";
}

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Any missing or wrongly typed level gives "", so callers handle absent and malformed info alike.
std::string TextAt(const nlohmann::json& info, const char* group, const char* field) {
  if (!info.is_object() || !info.contains(group) || !info[group].is_object()) return "";
  const nlohmann::json& value = info[group].value(field, nlohmann::json());
  return value.is_string() ? value.get<std::string>() : "";
}

// The hash covers the style element only. Inline style attributes in the markup would be blocked
// by the policy.
const char* kStyle =
    "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;background:#183241;"
    "font-family:sans-serif;color:#fff;text-align:center}main{padding:32px}h1{color:#FFBC31;font-size:44px}"
    "a{display:block;margin:18px auto;max-width:320px;padding:16px;border-radius:40px;color:#fff;"
    "text-decoration:none;font-weight:bold;font-size:22px;background:#2F8FE0}a.store{background:#3FA62A}";

}  // namespace

// Cuts at the first "://", so one inside the query survives. Text without it is kept whole behind
// the app scheme.
std::string AppLinkFor(const std::string& webLink) {
  size_t schemeEnd = webLink.find("://");
  return std::string(kAppScheme) + "://" + (schemeEnd == std::string::npos ? webLink : webLink.substr(schemeEnd + 3));
}

StorePages StorePagesFor(const nlohmann::json& linkInfo) {
  std::string package = TextAt(linkInfo, "androidInfo", "androidPackageName");
  StorePages pages;
  pages.android = "https://play.google.com/store/apps/details?id=" + UrlEncode(package.empty() ? kDefaultPackage : package);
  // "id123" fails the digit test and "000" has no nonzero digit, so both fall back; "123" is used.
  std::string appStoreId = TextAt(linkInfo, "iosInfo", "iosAppStoreId");
  // A made-up or missing App Store id would lead nowhere: the Android page is shown instead.
  pages.ios = AllDigits(appStoreId) && appStoreId.find_first_not_of('0') != std::string::npos
                  ? "https://apps.apple.com/app/id" + appStoreId
                  : pages.android;
  return pages;
}

void AnswerLinkLanding(Response& response, const std::string& appLink, const StorePages& store) {
  // The script stands after the links in the page, so the store element exists when it runs. If
  // the page becomes hidden within 1500 ms, the app is taken to have opened and the store redirect
  // is dropped.
  const std::string script =
      "var app=" + ScriptString(appLink) + ",android=" + ScriptString(store.android) + ",ios=" + ScriptString(store.ios) +
      ";var store=/iPhone|iPad|iPod/.test(navigator.userAgent)?ios:android;"
      "document.getElementById('store').href=store;var left=false;"
      "document.addEventListener('visibilitychange',function(){if(document.hidden)left=true;});"
      "window.location.href=app;setTimeout(function(){if(!left)window.location.href=store;},1500);";
  response.status = 200;
  response.contentType = "text/html; charset=utf-8";
  response.body = "<!doctype html><html><head><meta charset=\"utf-8\">"
                  "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>Lexicarta</title>"
                  "<style>" + std::string(kStyle) + "</style></head><body><main><h1>Lexicarta</h1>"
                  "<p>Opening the game&hellip;</p>"
                  "<a id=\"open\" href=\"" + HtmlEscaped(appLink) + "\">Open Lexicarta</a>"
                  "<a id=\"store\" class=\"store\" href=\"" + HtmlEscaped(store.android) + "\">Get Lexicarta</a>"
                  "</main><script>" + script + "</script></body></html>";
  // Everything is denied by default, so a new image, font or request on the page needs its own
  // entry here.
  response.AddHeader("Content-Security-Policy", "default-src 'none'; script-src " + Sha256Source(script) +
                                                    "; style-src " + Sha256Source(kStyle) +
                                                    "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  response.AddHeader("X-Content-Type-Options", "nosniff");
  response.AddHeader("Referrer-Policy", "no-referrer");
  response.AddHeader("Cache-Control", "no-store");
}

}  // namespace server
