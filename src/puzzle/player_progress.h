#pragma once
// The player record's progress as the board reads it: the current map level index, the daily and
// VIP level numbers and the VIP right, each zero (or false) before a record is signed in.
#include "player/common_data.h"
#include "player/db_user.h"

namespace lex {

inline int RecordCurrentLevel() { return CommonData::dbUser ? CommonData::dbUser->CurrentLevel() : 0; }
inline int RecordDailyLevelNum() { return CommonData::dbUser ? CommonData::dbUser->DailyLevelNum() : 0; }
inline int RecordVIPLevelNum() { return CommonData::dbUser ? CommonData::dbUser->VIPLevelNum() : 0; }
inline bool RecordIsVIP() { return CommonData::dbUser && CommonData::dbUser->IsVIP(); }

}  // namespace lex
