/*
 * Builds a player record from its identity texts and supplies its JSON form.
 */
#include "player/db_user.h"

#include "backend/json_form_impl.h"
#include "player/prices.h"

namespace lex {

// ForReading comes through here too, so a record about to be read also begins with the starting
// coins.
DBUser::DBUser(OptionalText username, OptionalText email, OptionalText fbId, OptionalText photoUrl, OptionalText userId,
               OptionalText deviceId, OptionalText appleId)
    : deviceId_(std::move(deviceId)),
      userId_(std::move(userId)),
      email_(std::move(email)),
      fbId_(std::move(fbId)),
      appleId_(std::move(appleId)),
      photoUrl_(std::move(photoUrl)),
      username_(std::move(username)),
      coins_(static_cast<float>(Prices::START_COINS)) {}

}  // namespace lex

LEX_JSON_FORM(lex::DBUser);
