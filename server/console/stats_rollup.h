// The game's numbers, kept up to date from the analytics intake: a fold reads the stored events
// in intake order once each and adds them into small tables (one row per day, per level and per
// player), so every chart is read from a few hundred rows however many events there are.
// Rows live in the store's key-value namespaces "stats.day", "stats.level" and "stats.player";
// "stats"/"cursor" is the id of the last event folded. Folding runs in the server's ticker and
// before a chart is read; the tables can be rebuilt from the events at any time.
#pragma once

#include <cstdint>
#include <string>

#include "server/app/server_context.h"

namespace server::console {

// Folds up to `maxEvents` new events; answers how many it folded. With a store whose commits
// may land out of id order (PostgreSQL), only events older than a few seconds are folded, so
// none is passed over while an earlier intake is still committing.
int FoldStats(ServerContext& context, int maxEvents);
// Events stored but not folded yet.
int64_t PendingStats(ServerContext& context);
// Forgets every table; the next folds count every stored event again.
void ResetStats(ServerContext& context);

// Day number (days since 1970-01-01 UTC) as a sortable key and as "YYYY-MM-DD".
std::string DayKey(int64_t day);
std::string DayText(int64_t day);

// Server-side events that the intake of player records adds (the coins a write changed, a daily
// level started), stored beside the game's events with the service "server", in the
// transaction of the write that changed the record.
void AppendPlayerRecordEvents(StoreTxn& txn, const std::string& userId, const nlohmann::json& before,
                              const nlohmann::json& after);

}  // namespace server::console
