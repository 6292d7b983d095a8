/*
 * Carries the operations' reads, ordered queries and writes to the tree database, and announces
 * what was written. WriteAudited and WriteAsServer both go through CommitAndTell, which runs the
 * plan, then publishes one change per written op. Text paths pass through PathOf, so a malformed
 * one becomes a Refusal before the database is asked.
 */
#include "server/console/console_store.h"

#include "server/app/change_hub.h"
#include "server/auth/token_service.h"

namespace server::console {

namespace {

// Tells the streams of this process at once (in commit order) and the other processes after.
std::vector<WriteOp> CommitAndTell(ServerContext& context, const Segments& scope, const TreeDatabase::Planner& plan) {
  // The value travels with the local change only when the store orders its commits; otherwise just
  // the path does. The pointer refers into `ops`, so it holds only as long as that list.
  bool ordered = context.store->OrdersCommits();
  auto tell = [&](const std::vector<WriteOp>& ops) {
    for (const auto& op : ops) context.changes->Publish(Change{"put", op.path, ordered ? &op.value : nullptr});
  };
  std::vector<WriteOp> written = context.db->WritePlanned(scope, plan, tell);
  // The notice for the other processes goes out once WritePlanned has returned, and names the path
  // without the value.
  for (const auto& op : written) context.store->Publish("lexicarta_changes", context.changes->Notice(Change{"put", op.path, nullptr}));
  return written;
}

}  // namespace

Segments PathOf(const std::string& path) {
  Segments segments;
  std::string error;
  if (!ParsePath(path, &segments, &error)) throw Refusal(400, error);
  return segments;
}

json ReadNode(ServerContext& context, const std::string& path) { return context.db->Get(PathOf(path)); }

std::vector<std::pair<std::string, json>> QueryChildren(ServerContext& context, const std::string& path,
                                                        const QuerySpec& spec) {
  std::string text;
  try {
    text = context.db->Query(PathOf(path), spec);
  } catch (const DbError& e) {
    throw Refusal(e.Status(), e.what());
  }
  std::vector<std::pair<std::string, json>> out;
  // A plain `json` object sorts its keys, which would lose the query order, so the outer object is
  // parsed as ordered. Each value is then turned into plain `json` by way of its text.
  nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(text);
  for (auto& [key, value] : ordered.items()) out.emplace_back(key, json::parse(value.dump()));
  return out;
}

QuerySpec OrderedBy(const std::string& child, int first, int last) {
  QuerySpec spec;
  spec.order = child == "$key" ? QuerySpec::Order::kKey : QuerySpec::Order::kChild;
  spec.child = child;
  // Zero or less becomes -1, no limit on that side: OrderedBy("Time", 0, 100) sets limitLast to
  // 100 and limitFirst to -1.
  spec.limitFirst = first > 0 ? first : -1;
  spec.limitLast = last > 0 ? last : -1;
  return spec;
}

std::string JsonText(const json& value) { return value.dump(); }

void WriteAudited(ServerContext& context, const Actor& actor, const AuditedPlan& plan) {
  auto planner = [&](DataReader& current, std::vector<WriteOp>& ops) {
    // The plan runs first, so a Refusal thrown in it leaves before any entry exists. The entry
    // joins the same ops and is written even when the plan added none, as for bundle changes.
    AuditNote note = plan(current, ops);
    json entry{{"Time", NowMillis()}, {"Actor", actor.name}, {"Via", actor.via}, {"Action", note.action},
               {"Target", note.target}, {"Before", note.before}, {"After", note.after}, {"Reason", note.reason}};
    ops.push_back(WriteOp{{kAuditPath, context.db->NewPushKey()}, entry});
    return true;
  };
  CommitAndTell(context, {}, planner);
}

bool WriteAsServer(ServerContext& context, const Segments& scope, const TreeDatabase::Planner& plan) {
  return !CommitAndTell(context, scope, plan).empty();
}

}  // namespace server::console
