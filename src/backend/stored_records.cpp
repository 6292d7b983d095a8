// The JSON forms of the records stored in the cloud database.
#include "backend/custom_dialog.h"
#include "backend/db_upgrade_item.h"
#include "backend/json_form_impl.h"
#include "backend/level_user.h"
#include "backend/message.h"
#include "backend/user_leaderboard.h"

LEX_JSON_FORM(lex::DBUpgradeListItem);
LEX_JSON_FORM(lex::DBUpgradeItem);
LEX_JSON_FORM(lex::CustomDialog);
LEX_JSON_FORM(lex::Message);
LEX_JSON_FORM(lex::LevelUser);
LEX_JSON_FORM(lex::UserLeaderboard);
