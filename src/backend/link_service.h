// LinkService: what the game asks our server about links. Reward links and invitations are
// settled by the server, which alone knows what a reward link pays and whether an invitation
// counts; the game only shows what it answers. Every call carries the player's credential and
// gives up at once when offline. Each answer says whether the server agreed, and otherwise
// the status and the server's reason (status 0: no answer at all).
#pragma once

#include <string>

#include "engine/task.h"

namespace lex {

struct LinkCallResult {
  int status = 0;
  std::string error;  // the server's reason, or the network error; empty when it agreed
  bool Ok() const { return status == 200 && error.empty(); }
};

struct RewardRedemption : LinkCallResult {
  std::string kind;  // "coins" or "spins"
  double amount = 0;
};

struct AcceptedInvitation : LinkCallResult {
  std::string inviterName;
  double coins = 0;  // what the inviter was credited
};

struct ResolvedShortLink : LinkCallResult {
  std::string link;
};

class LinkService {
 public:
  LinkService() = delete;

  // POST /v1/rewardLinks:redeem: once per player and link.
  static engine::Task<RewardRedemption> RedeemRewardLink(const std::string& code);
  // POST /v1/invitations:accept: the current account joined through `inviterId`'s link.
  static engine::Task<AcceptedInvitation> AcceptInvitation(const std::string& inviterId);
  // GET /v1/shortLinks/<code>: the long link a short link stands for.
  static engine::Task<ResolvedShortLink> ResolveShortLink(const std::string& code);
};

}  // namespace lex
