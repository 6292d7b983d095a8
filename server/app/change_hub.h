// Database event streams: who listens where, and turning each committed change (made here or,
// through the store's messages, by another process) into put / patch events for them.
#pragma once

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "server/app/server_context.h"
#include "server/db/tree_query.h"

namespace server {

struct Change {
  std::string kind;  // "put" or "patch"
  Segments path;
  // The value put, or the object of patched children, for the length of the publishing;
  // nullptr when streams must read the node again (a change from another process).
  const json* data = nullptr;
};

class ChangeHub {
 public:
  explicit ChangeHub(ServerContext& context) : context_(context) {}

  // Sends the first put and keeps the stream until it closes.
  void Subscribe(std::shared_ptr<Stream> stream, const Segments& path, const QuerySpec& spec, const Caller& caller);
  void Publish(const Change& change);
  std::string Notice(const Change& change) const;
  void OnRemote(const std::string& payload);
  void Tick(int64_t nowMs, bool keepAlive);
  // Ends the streams opened with a credential of `family` with auth_revoked.
  void Revoke(const std::string& family);
  size_t Count();

 private:
  struct Subscription;
  void Deliver(Subscription& sub, const Change& change);

  ServerContext& context_;
  std::mutex mutex_;
  std::unordered_map<uint64_t, std::shared_ptr<Subscription>> subs_;
  uint64_t nextId_ = 1;
};

class PushHub {
 public:
  explicit PushHub(ServerContext& context) : context_(context) {}

  std::string Register(const std::string& uid, const std::string& deviceId);
  bool Known(const std::string& token);
  void Attach(const std::string& token, std::shared_ptr<Stream> stream);
  // `token` empty sends to every device.
  void Send(const std::string& token, const json& data);
  void OnRemote(const std::string& payload);
  void Tick(bool keepAlive);

 private:
  void DeliverLocal(const std::string& token, const std::string& event);

  ServerContext& context_;
  std::mutex mutex_;
  std::unordered_multimap<std::string, std::shared_ptr<Stream>> streams_;
};

}  // namespace server
