// The database as the operations see it: reads of one node, ordered queries answered in query
// order, and audited writes. An audited write plans its changes inside one write transaction from
// the data that transaction reads, adds the audit entry (who, when, what, before and after) to
// the same transaction, and tells the event streams of every node it changed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/console/operations.h"
#include "server/db/tree_query.h"

namespace server::console {

// "Users/u1" -> segments; Refusal(400) for a key the database refuses.
Segments PathOf(const std::string& path);
json ReadNode(ServerContext& context, const std::string& path);

// An ordered query: the children of `path` by `spec`, in query order.
std::vector<std::pair<std::string, json>> QueryChildren(ServerContext& context, const std::string& path,
                                                        const QuerySpec& spec);
// `orderBy` child, optionally bounded; `last` > 0 takes the last ones, `first` > 0 the first ones.
QuerySpec OrderedBy(const std::string& child, int first, int last);
std::string JsonText(const json& value);  // a query bound: a JSON-encoded primitive

struct AuditNote {
  std::string action;  // "players.block"
  std::string target;  // "Users/u1"
  json before;
  json after;
  std::string reason;
};

// Plans and writes the changes of one operator action with its audit entry. `plan` reads through
// `current`, appends its ops and answers the note; it may throw Refusal, which writes nothing.
using AuditedPlan = std::function<AuditNote(DataReader& current, std::vector<WriteOp>& ops)>;
void WriteAudited(ServerContext& context, const Actor& actor, const AuditedPlan& plan);

// A write outside any operator action (a player's reward redemption), told to the streams.
// `plan` as in TreeDatabase::WritePlanned; answers whether anything was written.
bool WriteAsServer(ServerContext& context, const Segments& scope, const TreeDatabase::Planner& plan);

inline constexpr const char* kAuditPath = "ConsoleAudit";
// Replies to reports are messages with ids from here on, above those operators give by hand.
inline constexpr int64_t kFirstReplyMessageId = 1000000000;

}  // namespace server::console
