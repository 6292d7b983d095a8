/*
 * Maps each Paths value to a named node below the database root. InitPaths has to run before
 * GetPath can give a reference, and Reset returns to that empty state.
 */
#include "backend/db_paths.h"

#include <string>

namespace lex {

std::string_view DBPaths::PathName(Paths path) {
  switch (path) {
    case Paths::Users: return "Users";
    case Paths::UserItems: return "UserItems";
    case Paths::Reports: return "Reports";
    case Paths::Messages: return "Messages";
    case Paths::CustomDialogs: return "CustomDialogs";
    case Paths::LevelLeaderboard: return "LevelLeaderboard";
    case Paths::UserLeaderboard: return "UserLeaderboard";
    case Paths::VIPUserLeaderboard: return "VIPUserLeaderboard";
    case Paths::UserMessages: return "UserMessages";
  }
  return {};
}

void DBPaths::InitPaths(const DatabaseReference& bRef) {
  baseRef = bRef;
  refs.clear();  // a restarted start-up builds the list afresh
  for (Paths path : kAllPaths) refs.push_back(bRef.Child(PathName(path)));
  isPathsInit = true;
}

// The enum value serves as an index into refs, which follows the order of kAllPaths. The name
// check guards against the two orders differing; on a mismatch the reference is built from baseRef
// instead.
std::optional<DatabaseReference> DBPaths::GetPath(Paths path) {
  if (refs.empty()) return std::nullopt;
  const std::size_t index = static_cast<std::size_t>(path);
  const std::string name(PathName(path));
  if (index < refs.size() && refs[index].Path().find(name) != std::string::npos) return refs[index];
  if (!baseRef) return std::nullopt;
  return baseRef->Child(name);
}

void DBPaths::Reset() {
  isPathsInit = false;
  baseRef.reset();
  refs.clear();
}

}  // namespace lex
