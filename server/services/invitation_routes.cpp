// Invitations: a new player who came through a friend's link names the friend, and the server
// credits the friend once. The checks stand here, where no player can skip them: the caller's
// account is new, the friend is someone else, the caller has a record and was not invited
// before, and the friend has a record. The friend's record gains the reward and the flag that
// tells the friend's device to take the cloud copy at its next sign-in; the caller's record is
// marked as invited, and the invitation is kept at Invitations/<caller>.
#include <cctype>
#include <cstdlib>

#include "server/app/routes.h"
#include "server/console/console_store.h"

namespace server {

namespace {

// An account older than this is not a new player, whatever its device says.
constexpr int64_t kNewAccountMillis = 24LL * 60 * 60 * 1000;
constexpr int64_t kDefaultReward = 150;
constexpr size_t kMaxIdLength = 128;

bool IsPlayerKey(const std::string& id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

// When the caller's account was made, or 0 when the server does not know it.
int64_t AccountCreated(ServerContext& context, const std::string& uid) {
  auto txn = context.store->BeginRead();
  std::optional<std::string> account = txn->KvGet("accounts", uid);
  if (!account) return 0;
  json parsed = json::parse(*account, nullptr, false);
  return parsed.is_object() ? parsed.value("created", int64_t{0}) : 0;
}

// The tuning value "coins_per_invite", or the built-in reward when it is missing or not a whole number.
int64_t InviteReward(ServerContext& context) {
  auto txn = context.store->BeginRead();
  std::optional<std::string> value = txn->KvGet("config", "coins_per_invite");
  if (!value) return kDefaultReward;
  char* end = nullptr;
  long long parsed = std::strtoll(value->c_str(), &end, 10);
  return (end && *end == '\0' && !value->empty() && parsed >= 0) ? parsed : kDefaultReward;
}

struct Refused {
  int status = 0;
  std::string error;
};

}  // namespace

void HandleInvitationAccept(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  Caller caller = context.Identify(request);
  if (caller.auth.is_null()) return Deny(response);
  const std::string uid = caller.auth["uid"].get<std::string>();
  json body;
  if (!ParseBody(request, response, &body)) return;
  if (!body.is_object() || !body.contains("inviterId") || !body["inviterId"].is_string())
    return response.Error(400, "Invalid invitation body: expected {\"inviterId\":\"...\"}");
  const std::string inviter = body["inviterId"].get<std::string>();
  if (!IsPlayerKey(inviter)) return response.Error(404, "Unknown inviter");
  if (inviter == uid) return response.Error(403, "A player cannot accept their own invitation");
  const int64_t now = NowMillis();
  const int64_t created = AccountCreated(context, uid);
  if (created <= 0 || now - created > kNewAccountMillis)
    return response.Error(403, "Only a new player can accept an invitation");

  const int64_t reward = InviteReward(context);
  Refused refused;
  json answer;
  console::WriteAsServer(context, {}, [&](DataReader& current, std::vector<WriteOp>& ops) {
    json invited = current.ValueAt({"Users", uid});
    json friendRecord = current.ValueAt({"Users", inviter});
    if (!invited.is_object()) refused = {404, "The player has no record yet"};
    else if (invited.value("WasInvited", false) == true || !current.ValueAt({"Invitations", uid}).is_null())
      refused = {409, "Invitation already accepted"};
    else if (!friendRecord.is_object()) refused = {404, "Unknown inviter"};
    if (refused.status) return false;
    const json& coins = friendRecord.value("Coins", json(0));
    const double before = coins.is_number() ? coins.get<double>() : 0;
    ops.push_back(WriteOp{{"Users", inviter, "Coins"}, before + static_cast<double>(reward)});
    ops.push_back(WriteOp{{"Users", inviter, "UpdateUser"}, true});
    ops.push_back(WriteOp{{"Users", uid, "WasInvited"}, true});
    ops.push_back(WriteOp{{"Invitations", uid}, json{{"InvitedBy", inviter}, {"Time", now}, {"Coins", reward}}});
    const json& name = friendRecord.value("Username", json(""));
    answer = json{{"inviterId", inviter}, {"inviterName", name.is_string() ? name : json("")}, {"coins", reward}};
    return true;
  });
  if (refused.status) return response.Error(refused.status, refused.error);
  if (answer.is_null()) return response.Error(500, "The invitation could not be written");
  response.Json(200, answer.dump());
}

}  // namespace server
