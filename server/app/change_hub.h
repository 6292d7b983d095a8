// Database event streams: who listens where, and turning each committed change (made here or,
// through the store's messages, by another process) into put / patch events for them.
#pragma once

#include <condition_variable>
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
  // Changes made by other processes while the store's listener was away were never heard of:
  // every stream reads its node again and sends it whole.
  void Resync();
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

// Who a push message is for: every device, the device of one push token, or every device of
// one player.
struct PushTarget {
  enum class Kind { kAll, kToken, kUser };
  Kind kind = Kind::kAll;
  std::string value;  // the token or the user id
};

class PushHub {
 public:
  explicit PushHub(ServerContext& context) : context_(context) {}

  std::string Register(const std::string& uid, const std::string& deviceId);
  bool Known(const std::string& token);
  void Attach(const std::string& token, std::shared_ptr<Stream> stream);
  // Delivers `data` to the streaming devices of `target` on every process of the deployment and
  // answers how many took it. Other processes report their count back; those that have not
  // within a short wait are not counted.
  int Send(const PushTarget& target, const json& data);
  void OnRemote(const std::string& payload);
  void Tick(bool keepAlive);

 private:
  struct Held {
    std::shared_ptr<Stream> stream;
    std::string uid;
  };
  int DeliverLocal(const json& target, const std::string& event);

  ServerContext& context_;
  std::mutex mutex_;
  std::unordered_multimap<std::string, Held> streams_;  // by token hash
  std::condition_variable acked_;
  std::unordered_map<std::string, int> acks_;  // by send id: devices reached elsewhere
};

}  // namespace server
