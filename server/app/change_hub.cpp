/*
 * Keeps this process's open event streams and feeds them database changes and push messages. A
 * change enters through Publish, or as another process's notice through OnRemote, and Deliver
 * works out what each stream should see. A push message goes from Send through DeliverLocal, and
 * other processes answer with counts. Both hubs copy the shared pointers they need under mutex_
 * and send only after releasing it. Subscribe takes mutex_ while holding a sendMutex, so taking
 * the two in the opposite order could deadlock.
 */
#include "server/app/change_hub.h"

#include <vector>

#include "server/auth/secret_files.h"

namespace server {

namespace {

std::string PathText(const Segments& path) { return path.empty() ? "/" : JoinPath(path); }

// `data` is spliced in as JSON text, unescaped, and must hold no raw line break, since that would
// end the event's data field.
std::string Event(const std::string& name, const std::string& path, const std::string& data) {
  return "event: " + name + "\ndata: {\"path\":" + json(path).dump() + ",\"data\":" + data + "}\n\n";
}


}  // namespace

struct ChangeHub::Subscription {
  std::shared_ptr<Stream> stream;
  Segments path;
  QuerySpec spec;
  Caller caller;
  std::mutex sendMutex;
};

void ChangeHub::Subscribe(std::shared_ptr<Stream> stream, const Segments& path, const QuerySpec& spec,
                          const Caller& caller) {
  auto sub = std::make_shared<Subscription>();
  sub->stream = stream;
  sub->path = path;
  sub->spec = spec;
  sub->caller = caller;
  uint64_t id;
  // Hold the send lock until the first put is out, so no change overtakes it.
  std::lock_guard<std::mutex> sending(sub->sendMutex);
  {
    // Registered before the first read: a change committed after that read finds the subscription
    // and waits in Deliver for sendMutex. Registering after the read could lose a change that fell
    // in between.
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    subs_[id] = sub;
  }
  // The handler captures the id and not the subscription, which owns the stream and would form a
  // cycle with it.
  stream->OnClose([this, id] {
    std::lock_guard<std::mutex> lock(mutex_);
    subs_.erase(id);
  });
  try {
    std::string data = spec.IsQuery() ? context_.db->Query(path, spec) : context_.db->GetText(path);
    stream->Send(Event("put", "/", data));
  } catch (const std::exception&) {
    stream->SendEvent("cancel", json("Internal error").dump());
    stream->Close();
  }
}

size_t ChangeHub::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return subs_.size();
}

void ChangeHub::Publish(const Change& change) {
  std::vector<std::shared_ptr<Subscription>> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, sub] : subs_) {
      if (IsPrefix(sub->path, change.path) || IsPrefix(change.path, sub->path)) matching.push_back(sub);
    }
  }
  for (auto& sub : matching) Deliver(*sub, change);
}

void ChangeHub::Deliver(Subscription& sub, const Change& change) {
  std::lock_guard<std::mutex> sending(sub.sendMutex);
  if (!sub.stream->IsOpen()) return;
  // Read access is judged again for each change, because rules can depend on stored data; a stream
  // that was allowed at its start can end here.
  if (!sub.caller.admin) {
    StoreReader reader(*context_.store);
    json query = sub.spec.IsQuery() ? RuleQueryObject(sub.spec) : json(nullptr);
    if (!context_.rules->CanRead(sub.path, sub.caller.auth, query, reader, NowMillis())) {
      sub.stream->SendEvent("cancel", json("Permission denied").dump());
      sub.stream->Close();
      return;
    }
  }
  try {
    // A change to one child can move others in or out of a query's result, so the whole result is
    // sent again.
    if (sub.spec.IsQuery()) {
      sub.stream->Send(Event("put", "/", context_.db->Query(sub.path, sub.spec)));
      return;
    }
    bool below = IsPrefix(sub.path, change.path);
    // The change is at or below the stream's node: for a stream on a/b, a change at a/b/c/d loses
    // its first two segments and is sent with the path of c/d.
    if (below && change.data) {
      sub.stream->Send(Event(change.kind, PathText(Tail(change.path, sub.path.size())), change.data->dump()));
      return;
    }
    if (!below && change.data && change.kind == "put") {
      // The put replaced a node above the stream's, so the new value is looked up inside it: after
      // a put of {"b":5} at a, a stream on a/b gets 5, or null had the put held no b.
      const json* inside = Descend(*change.data, sub.path, change.path.size());
      sub.stream->Send(Event("put", "/", inside ? inside->dump() : "null"));
      return;
    }
    // Without the data at hand (a change from another process, or one whose events may leave out
    // of commit order, or a patch above the stream's node) the node is read again.
    if (below) {
      // Sent as a put even when the change was a patch, since the text read is the whole node and
      // not just the patched children.
      sub.stream->Send(Event("put", PathText(Tail(change.path, sub.path.size())), context_.db->GetText(change.path)));
    } else {
      sub.stream->Send(Event("put", "/", context_.db->GetText(sub.path)));
    }
  } catch (const std::exception&) {
    sub.stream->Close();
  }
}

// Notices name the changed node only: their order between processes need not be the order of
// the commits, so the receiver reads the node, which is at least as new as every notice so far.
std::string ChangeHub::Notice(const Change& change) const {
  return json{{"o", context_.origin}, {"k", change.kind}, {"p", JoinPath(change.path)}}.dump();
}

void ChangeHub::OnRemote(const std::string& payload) {
  auto notice = json::parse(payload, nullptr, false);
  // Notices from this same origin are dropped, as the local streams are served by Publish
  // directly. Text that does not parse gives a discarded value, which is not an object.
  if (!notice.is_object() || notice.value("o", "") == context_.origin) return;
  Change change;
  change.kind = notice.value("k", "put");
  std::string error;
  if (!ParsePath(notice.value("p", ""), &change.path, &error)) return;
  // data is still null here, so Deliver reads the database again and the kind makes no difference.
  Publish(change);
}

void ChangeHub::Resync() {
  std::vector<std::shared_ptr<Subscription>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, sub] : subs_) all.push_back(sub);
  }
  for (auto& sub : all) Deliver(*sub, Change{"put", sub->path, nullptr});
}

void ChangeHub::Tick(int64_t nowMs, bool keepAlive) {
  std::vector<std::shared_ptr<Subscription>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, sub] : subs_) all.push_back(sub);
  }
  for (auto& sub : all) {
    std::lock_guard<std::mutex> sending(sub->sendMutex);
    // An expiresAt of 0 sets no limit. Otherwise the stream ends on the first tick that reaches
    // it: 1000 ends at nowMs 1000, not at 999.
    if (!sub->caller.admin && sub->caller.expiresAt > 0 && sub->caller.expiresAt <= nowMs) {
      sub->stream->SendEvent("auth_revoked", json("credential is no longer valid").dump());
      sub->stream->Close();
    } else if (keepAlive) {
      sub->stream->SendEvent("keep-alive", "null");
    }
  }
}

void ChangeHub::Revoke(const std::string& family) {
  std::vector<std::shared_ptr<Subscription>> revoked;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, sub] : subs_)
      if (!sub->caller.admin && sub->caller.family == family) revoked.push_back(sub);
  }
  for (auto& sub : revoked) {
    std::lock_guard<std::mutex> sending(sub->sendMutex);
    sub->stream->SendEvent("auth_revoked", json("credential is no longer valid").dump());
    sub->stream->Close();
  }
}

std::string PushHub::Register(const std::string& uid, const std::string& deviceId) {
  std::string token = RandomBase64Url(32);
  auto txn = context_.store->BeginWrite("~push");
  // Only the hash is stored, so the token cannot be read back from this record; the caller gets it
  // once, as the return value.
  txn->KvPut("push", HashHex(token), json{{"uid", uid}, {"deviceId", deviceId}, {"created", NowMillis()}}.dump());
  txn->Commit();
  return token;
}

bool PushHub::Known(const std::string& token) {
  if (token.empty() || token.size() > 256) return false;
  auto txn = context_.store->BeginRead();
  return txn->KvGet("push", HashHex(token)).has_value();
}

void PushHub::Attach(const std::string& token, std::shared_ptr<Stream> stream) {
  std::string key = HashHex(token);
  std::string uid;
  {
    auto txn = context_.store->BeginRead();
    // Without a record the uid stays empty: the stream is then reached by its token or by a
    // message to all, but not through a user id.
    if (auto record = txn->KvGet("push", key)) uid = json::parse(*record).value("uid", "");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.emplace(key, Held{stream, uid});
  }
  Stream* raw = stream.get();
  // One token may hold several streams, so only the entry with this very stream is erased. The raw
  // pointer serves for comparison alone; capturing the shared pointer would let the stream's own
  // handler keep it alive.
  stream->OnClose([this, key, raw] {
    std::lock_guard<std::mutex> lock(mutex_);
    auto range = streams_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.stream.get() == raw) {
        streams_.erase(it);
        break;
      }
    }
  });
}

namespace {

constexpr int kAckWaitMs = 300;

std::string MessageEvent(const json& data) { return "event: message\ndata: " + json{{"data", data}}.dump() + "\n\n"; }

// The target as it travels between processes: {"t": token hash} or {"u": user id} or {} for all.
json TargetNotice(const PushTarget& target) {
  if (target.kind == PushTarget::Kind::kToken) return json{{"t", HashHex(target.value)}};
  if (target.kind == PushTarget::Kind::kUser) return json{{"u", target.value}};
  return json::object();
}

}  // namespace

int PushHub::DeliverLocal(const json& target, const std::string& event) {
  std::vector<std::shared_ptr<Stream>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (target.contains("t") && !target["t"].get<std::string>().empty()) {
      auto range = streams_.equal_range(target["t"].get<std::string>());
      for (auto it = range.first; it != range.second; ++it) targets.push_back(it->second.stream);
    } else {
      std::string uid = target.value("u", "");
      for (auto& [key, held] : streams_)
        if (uid.empty() || held.uid == uid) targets.push_back(held.stream);
    }
  }
  int reached = 0;
  for (auto& stream : targets) reached += stream->Send(event) ? 1 : 0;
  return reached;
}

int PushHub::Send(const PushTarget& target, const json& data) {
  json where = TargetNotice(target);
  int reached = DeliverLocal(where, MessageEvent(data));
  std::string sendId = RandomHex(8);
  json notice{{"o", context_.origin}, {"id", sendId}, {"d", data}};
  // Puts t or u beside the other keys, so the receiver can hand the whole notice to DeliverLocal
  // as its target.
  notice.update(where);
  context_.store->Publish("lexicarta_push", notice.dump());
  // Only a shared store has other processes that could answer.
  if (context_.store->Kind() == "sqlite") return reached;
  std::unique_lock<std::mutex> lock(mutex_);
  acks_[sendId] = 0;
  // The predicate is constantly false, so the wait lasts the full 300 ms. It releases mutex_
  // meanwhile, which lets OnRemote add counts: 2 streams reached here and answers of 3 and 1 make
  // 6.
  acked_.wait_for(lock, std::chrono::milliseconds(kAckWaitMs), [] { return false; });
  reached += acks_[sendId];
  acks_.erase(sendId);
  return reached;
}

void PushHub::OnRemote(const std::string& payload) {
  auto notice = json::parse(payload, nullptr, false);
  if (!notice.is_object() || notice.value("o", "") == context_.origin) return;
  if (notice.contains("ack")) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = acks_.find(notice.value("ack", ""));
    // Once Send has erased its entry, a late answer finds nothing and is dropped. A missing n
    // reads as null and fails the integer test.
    if (it != acks_.end() && notice["n"].is_number_integer()) it->second += notice["n"].get<int>();
    return;
  }
  if (!notice.contains("d")) return;
  int reached = DeliverLocal(notice, MessageEvent(notice["d"]));
  // A process that reached nobody stays silent, which adds the same as a zero would.
  if (reached > 0 && notice.contains("id"))
    context_.store->Publish("lexicarta_push", json{{"o", context_.origin}, {"ack", notice["id"]}, {"n", reached}}.dump());
}

void PushHub::Tick(bool keepAlive) {
  if (!keepAlive) return;
  std::vector<std::shared_ptr<Stream>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, held] : streams_) all.push_back(held.stream);
  }
  for (auto& stream : all) stream->SendEvent("keep-alive", "null");
}

}  // namespace server
