/*
 * Registers the device over HTTP, opens an event stream with the token from the answer and turns
 * the stream's messages into reward events. ListenIE drives the loop, while the stream callbacks
 * send each message through DataOf to Deliver, which queues it for Read. The flag open_ links the
 * callbacks to the loop: closing the stream clears it, and ListenIE then pauses and registers
 * again.
 */
#include "backend/push_channel.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "backend/cloud_session.h"
#include "backend/database_manager.h"
#include "backend/database_reference.h"
#include "backend/json_form.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/web_requests.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

const char* kLog = "database";

template <class Number>
bool ParseWhole(const std::string& text, Number& out) {
  // from_chars stops at the first character it can't use, so the end of the text must be reached
  // as well: for an int "12" passes, while "12.5", "12 " and the empty text fail. A number too
  // large for the type fails through ec.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

platform::HttpRequest Registration() {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = DatabaseManager::GetDatabaseURL() + "/v1/push/register";
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = DumpJson(JsonValue{{"deviceId", CloudSession::deviceId}});
  CloudSession::AddCredential(request);
  return request;
}

std::string TokenOf(const platform::HttpResponse& response) {
  // A failed answer, an unreadable body and a token that is no string all end as the empty text,
  // which ListenIE takes as a failed registration.
  std::shared_ptr<JsonValue> body = response.Ok() ? ParseJson(response.body) : nullptr;
  if (body && body->is_object() && body->contains("token") && (*body)["token"].is_string())
    return (*body)["token"].get<std::string>();
  return {};
}

// The data of a stream event "message": {"data":{"key":"value",...}}, values as texts.
PushChannel::MessageData DataOf(const std::string& event) {
  PushChannel::MessageData entries;
  std::shared_ptr<JsonValue> message = ParseJson(event);
  if (!message || !message->is_object() || !message->contains("data") || !(*message)["data"].is_object())
    return entries;
  // A value that is not a string goes on as its JSON text, so the number 50 reaches Read just as
  // the string "50" does.
  for (const auto& [key, value] : (*message)["data"].items())
    entries.emplace_back(key, value.is_string() ? value.get<std::string>() : DumpJson(value));
  return entries;
}

}  // namespace

void PushChannel::Deliver(MessageData data) {
  engine::Runtime* runtime = engine::Runtime::Current();
  // Without a runtime there is no queue to post to, and the message is dropped.
  if (!runtime) return;
  runtime->Queue().Post([data = std::move(data)] { Read(data); });
}

void PushChannel::Read(const MessageData& data) {
  for (const auto& [key, value] : data) {
    if (key == "coinsreward") {
      float coins = 0;
      // from_chars accepts "inf" and "nan" for a float, so parsing alone would let them through as
      // a reward.
      if (!ParseWhole(value, coins) || !std::isfinite(coins)) {
        engine::LogWarning(kLog, "push \"coinsreward\" is not a number: " + value);
        continue;
      }
      engine::LogInfo(kLog, "push reward of " + TextUtils::ShortestDecimal(coins) + " coins");
      coinsRewardReceived.Invoke(coins);
    } else if (key == "spinsreward") {
      int spins = 0;
      if (!ParseWhole(value, spins)) {
        engine::LogWarning(kLog, "push \"spinsreward\" is not a whole number: " + value);
        continue;
      }
      engine::LogInfo(kLog, "push reward of " + std::to_string(spins) + " spins");
      spinsRewardReceived.Invoke(spins);
    }
  }
}

engine::Step PushChannel::ListenIE() {
  for (;;) {
    // Checked again on each round, so a player who has signed out meanwhile holds up the next
    // registration.
    co_await engine::WaitUntil([] { return CloudSession::authUser && !CloudSession::authUser->idToken.empty(); });
    const platform::HttpResponse response = co_await platform::Web::Get().Send(Registration());
    const std::string token = TokenOf(response);
    if (!token.empty()) {
      tokenReceived.Invoke(token);
      platform::HttpRequest stream;
      stream.url = DatabaseManager::GetDatabaseURL() + "/v1/push/stream?token=" + EncodeUrlComponent(token);
      stream.headers.emplace_back("Accept", "text/event-stream");
      platform::StreamCallbacks callbacks;
      // The callbacks hold the flag weakly and the channel owns it. Once the channel is gone they
      // do nothing, so a late event can't reach through a dead object.
      std::weak_ptr<bool> open = open_;
      callbacks.onEvent = [open](const std::string& event, const std::string& data) {
        if (event != "message" || open.expired()) return;
        if (MessageData entries = DataOf(data); !entries.empty()) Deliver(std::move(entries));
      };
      callbacks.onClosed = [open](const std::string& error) {
        std::shared_ptr<bool> flag = open.lock();
        if (!flag) return;
        engine::LogWarning(kLog, "push stream closed: " + error);
        *flag = false;
      };
      *open_ = true;
      // The flag is raised before this call, so a close reported while the stream is being opened
      // is not overwritten and the wait below still ends.
      stream_ = platform::Web::Get().OpenEventStream(stream, std::move(callbacks));
      co_await engine::WaitUntil([this] { return !*open_; });
    } else {
      engine::LogWarning(kLog, "push registration failed: " + CloudSession::DescribeFailure(response));
    }
    // Both a closed stream and a failed registration come through here, which keeps the loop from
    // sending requests without a pause.
    co_await engine::WaitSeconds(30);
  }
}

}  // namespace lex
