// DBPaths: the top-level paths of the cloud database, each a reference under the root once the
// services have started. A path's text is its member's name.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "backend/database_reference.h"

namespace lex {

class DBPaths {
 public:
  DBPaths() = delete;

  enum class Paths {
    Users,
    UserItems,
    Reports,
    Messages,
    CustomDialogs,
    LevelLeaderboard,
    UserLeaderboard,
    VIPUserLeaderboard,
    UserMessages  // the operators' replies to one player's reports, by player
  };
  static constexpr Paths kAllPaths[] = {Paths::Users,           Paths::UserItems,         Paths::Reports,
                                        Paths::Messages,        Paths::CustomDialogs,     Paths::LevelLeaderboard,
                                        Paths::UserLeaderboard, Paths::VIPUserLeaderboard, Paths::UserMessages};

  static std::string_view PathName(Paths path);
  static void InitPaths(const DatabaseReference& bRef);
  // Nothing before InitPaths.
  static std::optional<DatabaseReference> GetPath(Paths path);
  static void Reset();

  static inline bool isPathsInit = false;
  static inline std::optional<DatabaseReference> baseRef;
  static inline std::vector<DatabaseReference> refs;
};

}  // namespace lex
