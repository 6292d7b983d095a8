// Reward links: operators make links that pay coins or fortune spins; each player can redeem a
// link once, through the server, which answers the amount to pay. A link is
// "<scheme>://<link domain>/?coinsreward=<code>" (or "spinsreward="): the game reads the code
// where it used to read an amount, so a hand-made amount is only an unknown code.
#include "server/app/routes.h"
#include "server/auth/secret_files.h"
#include "server/auth/token_service.h"
#include "server/console/console.h"
#include "server/console/console_store.h"

namespace server::console {

namespace {

constexpr size_t kCodeLength = 16;
// How many links, or redemptions of one link, a list shows; the newest are kept.
constexpr int kListed = 200;

// Makes one code character from each pair of hex digits, so 16 characters use up 32 digits. The
// pair "ff" is 255, and 255 % 62 is 7, which picks "7". The 62 must stay equal to the length of
// the alphabet.
std::string NewCode() {
  static const char* alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string raw = RandomHex(kCodeLength);
  std::string code;
  for (size_t i = 0; i < kCodeLength; ++i) code.push_back(alphabet[std::stoi(raw.substr(2 * i, 2), nullptr, 16) % 62]);
  return code;
}

// Must accept exactly the shape NewCode produces. If the length or alphabet changes there without
// a change here, links already handed out would answer as unknown. It also keeps slashes out of
// the paths built from a code.
bool IsCode(const std::string& text) {
  return text.size() == kCodeLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::string LinkFor(ServerContext& context, const std::string& kind, const std::string& code) {
  return context.settings.linkScheme + "://" + context.LinkDomain() + "/?" + (kind == "coins" ? "coinsreward=" : "spinsreward=") + code;
}

// Works on a copy, and Link is added to the answer only. The stored record has no address, so a
// changed scheme or domain shows up in every link listed afterwards.
json Described(ServerContext& context, json link) {
  link["Link"] = LinkFor(context, link.value("Kind", "coins"), link.value("Code", ""));
  return link;
}

OperationResult Create(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string kind = TextParam(input.params, "kind", 10);
  if (kind != "coins" && kind != "spins") throw Refusal(400, "kind must be coins or spins");
  // The upper bound depends on the kind, so the kind has to be checked first.
  int64_t amount = WholeParam(input.params, "amount", 1, kind == "coins" ? 100000 : 1000);
  int64_t days = input.params.contains("expiresInDays") ? WholeParam(input.params, "expiresInDays", 0, 3650) : 0;
  int64_t now = NowMillis();
  // Expires is in milliseconds, with 86400000 to a day: 7 days add 604800000 to the present time.
  // Zero days, or none given, stores 0, which HandleRewardRedeem takes as no expiry.
  json link{{"Code", NewCode()}, {"Kind", kind}, {"Amount", amount}, {"Created", now},
            {"Expires", days > 0 ? now + days * 86400000LL : 0}, {"CreatedBy", actor.name},
            {"Note", TextParam(input.params, "note", 200, false)}, {"Redeemed", 0}};
  WriteAudited(context, actor, [&](DataReader&, std::vector<WriteOp>& ops) {
    ops.push_back(WriteOp{{"RewardLinks", link["Code"]}, link});
    return AuditNote{"rewardLinks.create", "RewardLinks/" + link["Code"].get<std::string>(), nullptr, link, ""};
  });
  return {200, Described(context, link)};
}

OperationResult List(ServerContext& context, const Actor&, const OperationInput&) {
  json links = json::array();
  auto found = QueryChildren(context, "RewardLinks", OrderedBy("Created", 0, kListed));
  // Walks backwards through the rising order of Created, so the newest link comes first.
  for (auto it = found.rbegin(); it != found.rend(); ++it) links.push_back(Described(context, it->second));
  return {200, json{{"links", links}}};
}

std::string CodeParam(const json& params) {
  std::string code = TextParam(params, "code", 64);
  // A code of the wrong shape gets the same answer as one that does not exist.
  if (!IsCode(code)) throw Refusal(404, "Unknown reward link");
  return code;
}

OperationResult Redemptions(ServerContext& context, const Actor&, const OperationInput& input) {
  std::string code = CodeParam(input.params);
  // The link is looked up first, so an unknown code answers 404 and not an empty list of
  // redemptions.
  json link = ReadNode(context, "RewardLinks/" + code);
  if (!link.is_object()) throw Refusal(404, "Unknown reward link");
  json rows = json::array();
  auto found = QueryChildren(context, "RewardRedemptions/" + code, OrderedBy("Time", 0, kListed));
  for (auto it = found.rbegin(); it != found.rend(); ++it)
    rows.push_back(json{{"userId", it->first}, {"Time", it->second["Time"]}, {"Amount", it->second["Amount"]}});
  return {200, json{{"link", Described(context, link)}, {"redemptions", rows}}};
}

OperationResult Expire(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string code = CodeParam(input.params);
  WriteAudited(context, actor, [&](DataReader& current, std::vector<WriteOp>& ops) {
    json link = current.ValueAt({"RewardLinks", code});
    if (!link.is_object()) throw Refusal(404, "Unknown reward link");
    json before{{"Expires", link["Expires"]}};
    // The present time ends the link at once, because redeeming refuses when Expires is equal to
    // or below the clock. Writing 0 here would do the opposite and remove the expiry. The link and
    // its redemptions remain listed.
    link["Expires"] = NowMillis();
    ops.push_back(WriteOp{{"RewardLinks", code}, link});
    return AuditNote{"rewardLinks.expire", "RewardLinks/" + code, before, json{{"Expires", link["Expires"]}}, ""};
  });
  return {200, json{{"code", code}, {"expired", true}}};
}

}  // namespace

const OperationDef kRewardLinkOperations[] = {{"rewardLinks.create", Create},
                                              {"rewardLinks.list", List},
                                              {"rewardLinks.redemptions", Redemptions},
                                              {"rewardLinks.expire", Expire},
                                              {nullptr, nullptr}};

// Pays a link to the signed-in player. The cheap checks on method, caller and body come first;
// those that depend on stored data run inside the write. The player's id comes from the caller's
// sign-in and not from the body, so a request cannot redeem for somebody else.
void HandleRewardRedeem(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  Caller caller = context.Identify(request);
  if (caller.auth.is_null()) return Deny(response);
  std::string uid = caller.auth["uid"].get<std::string>();
  json body;
  // ParseBody is given the response and answers a bad body itself, so there is nothing to add
  // here.
  if (!ParseBody(request, response, &body)) return;
  if (!body.is_object() || !body.contains("code") || !body["code"].is_string())
    return response.Error(400, "Invalid redeem body: expected {\"code\":\"...\"}");
  std::string code = body["code"].get<std::string>();
  if (!IsCode(code)) return response.Error(404, "Unknown reward link");
  int status = 200;
  std::string error;
  json answer;
  // Testing for an earlier redemption and recording the new one happen in a single write. Split in
  // two, a pair of requests from one player could both pass the test and both be paid.
  WriteAsServer(context, {}, [&](DataReader& current, std::vector<WriteOp>& ops) {
    json link = current.ValueAt({"RewardLinks", code});
    int64_t now = NowMillis();
    // The first reason that applies is the one answered: unknown, then expired, then already
    // redeemed. An Expires of 0 skips the expiry test, and a link whose Expires equals the present
    // millisecond has already expired.
    if (!link.is_object()) std::tie(status, error) = std::pair{404, "Unknown reward link"};
    else if (link.value("Expires", int64_t{0}) > 0 && link.value("Expires", int64_t{0}) <= now) std::tie(status, error) = std::pair{410, "Reward link expired"};
    else if (!current.ValueAt({"RewardRedemptions", code, uid}).is_null()) std::tie(status, error) = std::pair{409, "Reward link already redeemed"};
    // Leaves with no operation queued; status and error carry the reason out to the response
    // below.
    if (status != 200) return false;
    // Kind and amount come from the stored link, never from the request.
    answer = json{{"code", code}, {"kind", link["Kind"]}, {"amount", link["Amount"]}};
    // This entry is what makes the player's next attempt answer 409. It keeps its own copy of the
    // amount paid, which Redemptions lists.
    ops.push_back(WriteOp{{"RewardRedemptions", code, uid}, json{{"Time", now}, {"Amount", link["Amount"]}}});
    // Counts on from the value read in this same write, so a redemption by another player is not
    // lost when the whole link is written back.
    link["Redeemed"] = link.value("Redeemed", int64_t{0}) + 1;
    ops.push_back(WriteOp{{"RewardLinks", code}, link});
    return true;
  });
  if (status != 200) return response.Error(status, error);
  response.Json(200, answer.dump());
}

}  // namespace server::console
