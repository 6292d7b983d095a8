// Tuning: the remote configuration as the game reads it, key by key, and changing one value.
#include "server/console/console_store.h"
#include "server/console/tuning_keys.h"

namespace server::console {

namespace {

json Entries(ServerContext& context) {
  json entries = json::object();
  auto txn = context.store->BeginRead();
  for (const auto& [key, value] : txn->KvList("config")) entries[key] = value;
  return entries;
}

OperationResult List(ServerContext& context, const Actor&, const OperationInput&) {
  json entries = Entries(context);
  json keys = json::array();
  for (const TuningKey& key : TuningKeys()) {
    // null tells the console that no value is stored and the built-in one applies.
    json current = entries.contains(key.key) ? entries[key.key] : json(nullptr);
    keys.push_back(json{{"key", key.key}, {"kind", KindName(key.kind)}, {"builtIn", key.builtIn},
                        {"current", current}, {"governs", key.governs}});
    // Removing each known key leaves in entries just the stored keys that the table does not list;
    // they are answered as others.
    entries.erase(key.key);
  }
  return {200, json{{"keys", keys}, {"others", entries}}};
}

// Configuration lives outside the tree, so its audit entry is written right after the change.
OperationResult Set(ServerContext& context, const Actor& actor, const OperationInput& input) {
  json changes = input.params.value("entries", json::object());
  if (!changes.is_object() || changes.empty()) throw Refusal(400, "entries must be an object of key and value texts");
  // All entries are checked before the first write, so one refused value leaves the whole set
  // unchanged.
  for (const auto& [key, value] : changes.items()) {
    const TuningKey* known = FindTuningKey(key);
    if (!known) throw Refusal(400, key + " is not a key the game reads");
    if (!value.is_string()) throw Refusal(400, key + " must be given as text");
    std::string problem = CheckTuningValue(*known, value.get<std::string>());
    if (!problem.empty()) throw Refusal(400, problem);
  }
  // Read before the transaction opens, so a refusal here also changes nothing.
  std::string reason = TextParam(input.params, "reason", 500, false);
  json before = json::object();
  {
    // The block ends the transaction before WriteAudited starts its own work. All keys are written
    // in one commit, and before keeps the old text of each, or null where none was stored, for the
    // audit note.
    auto txn = context.store->BeginWrite("~config");
    for (const auto& [key, value] : changes.items()) {
      auto old = txn->KvGet("config", key);
      before[key] = old ? json(*old) : json(nullptr);
      txn->KvPut("config", key, value.get<std::string>());
    }
    txn->Commit();
  }
  // The callback adds no write operation; it only supplies the note.
  WriteAudited(context, actor, [&](DataReader&, std::vector<WriteOp>&) {
    return AuditNote{"tuning.set", "config", before, changes, reason};
  });
  return {200, json{{"entries", Entries(context)}}};
}

}  // namespace

const OperationDef kTuningOperations[] = {{"tuning.list", List}, {"tuning.set", Set}, {nullptr, nullptr}};

}  // namespace server::console
