// Content: the level bundles served per edition. An upload is read with the game's own bundle
// reader and every level checked as the editor checks it; a bundle that does not hold up is
// refused with its first problems. Each accepted bundle is kept as a version, so the one before
// can be served again; serving another bundle moves bundle_version, which makes devices fetch it.
#include <sodium.h>

#include "puzzle/editor_log.h"
#include "puzzle/level_bundle.h"
#include "server/auth/secret_files.h"
#include "server/auth/token_service.h"
#include "server/console/console_store.h"

namespace server::console {

namespace {

constexpr size_t kProblemsShown = 10;
// The count includes the version being served.
constexpr size_t kVersionsKept = 10;

// `english` has to agree with each level's own flag, and `languageId` selects the bundle's name.
// The table's order matters as well: BundleVersion joins the digests in this order, so reordering
// would change the version.
struct Edition {
  const char* id;
  int languageId;
  bool english;
};
const Edition kEditions[] = {{"he", 1, false}, {"en", 2, true}};

const Edition& EditionParam(const json& params) {
  std::string id = TextParam(params, "edition", 4);
  for (const Edition& edition : kEditions)
    if (id == edition.id) return edition;
  throw Refusal(400, "edition must be he or en");
}

std::string ObjectName(const Edition& edition, bool debug) { return "AssetBundles/" + lex::BundleName(edition.languageId, debug); }

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  return line.size() > 300 ? line.substr(0, 300) + "..." : line;
}

// The problems of a bundle (none when it holds up) and what it holds.
json CheckBundle(const std::string& bytes, const Edition& edition, std::vector<std::string>* problems) {
  // An empty `problems` is what Upload takes as acceptance. A bundle that does not open ends the
  // check at once, since there are no levels to look at; a damaged picture does not, so one answer
  // can report several problems.
  std::string error;
  auto bundle = lex::LevelBundle::Open(std::vector<unsigned char>(bytes.begin(), bytes.end()), error);
  if (!bundle) {
    problems->push_back("the bundle does not open: " + error);
    return nullptr;
  }
  if (!bundle->VerifyPictures(error)) problems->push_back("a picture is damaged: " + error);
  json counts{{"levels", 0}, {"map", 0}, {"daily", 0}, {"vip", 0}};
  for (const lex::Level& stored : bundle->Levels()) {
    // The check works on a copy, so the bundle's own level stays as it was read.
    lex::Level level = stored;
    lex::CapturedLog log;
    // Once ten problems are listed, further levels add none but are still checked and counted. A
    // damaged picture takes up one of the ten.
    if (level.isEnglish != edition.english && problems->size() < kProblemsShown)
      problems->push_back(level.name + ": an " + (level.isEnglish ? "English" : "Hebrew") + " level in the " + edition.id + " edition");
    if (!level.CheckIfWordsOk(log) && problems->size() < kProblemsShown) {
      // The last log entry is taken as the reason, shortened to its first line; a check that
      // logged nothing gets the general wording.
      std::string why = log.entries.empty() ? "not every word lies in the grid" : FirstLine(log.entries.back().text);
      problems->push_back(level.name + ": " + why);
    }
    counts["levels"] = counts["levels"].get<int>() + 1;
    // Each level falls in exactly one list, with VIP before daily, so a level with both flags
    // counts as "vip" and the three lists add up to "levels".
    const char* list = level.isVIP ? "vip" : level.isDailyLevel ? "daily" : "map";
    counts[list] = counts[list].get<int>() + 1;
  }
  if (bundle->Levels().empty()) problems->push_back("the bundle holds no levels");
  return counts;
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first: 58 is 3 * 16 + 10, so "3a". The result is 64
  // characters long.
  for (unsigned char b : digest) (out += hex[b >> 4]) += hex[b & 15];
  return out;
}

// "versions" runs from oldest to newest, and "current" is the "n" of the one being served, or null
// before the first.
json History(StoreTxn& txn, const Edition& edition) {
  auto text = txn.KvGet("console.bundles", edition.id);
  return text ? json::parse(*text) : json{{"versions", json::array()}, {"current", nullptr}};
}

// The bundles of both editions decide the version devices cache by.
std::string BundleVersion(StoreTxn& txn) {
  std::string both;
  for (const Edition& edition : kEditions) {
    if (auto blob = txn.BlobGet("storage", ObjectName(edition, false))) both += Sha256Hex(blob->data);
  }
  // The first 8 hex digits become a decimal number, so "0000000a" gives "10" and the largest is
  // 4294967295. It follows from the bytes served and is no counter: going back to an earlier
  // bundle, with the other edition unchanged, brings back the earlier number. An edition without a
  // bundle is left out of the hash.
  return std::to_string(std::stoul(Sha256Hex(both).substr(0, 8), nullptr, 16));
}

// Serves `bytes` for the edition (release and debug name) and moves bundle_version.
std::string Serve(StoreTxn& txn, const Edition& edition, const std::string& bytes) {
  // Both blobs must be put before BundleVersion runs, because it hashes what `txn` holds under the
  // release names. Nothing is served until the caller commits, which lets the history change in
  // the same transaction.
  Blob blob{bytes, "application/octet-stream", HashHex(bytes), NowMillis()};
  txn.BlobPut("storage", ObjectName(edition, false), blob);
  txn.BlobPut("storage", ObjectName(edition, true), blob);
  std::string version = BundleVersion(txn);
  txn.KvPut("config", "bundle_version", version);
  return version;
}

json Served(StoreTxn& txn, const Edition& edition) {
  auto blob = txn.BlobGet("storage", ObjectName(edition, false));
  if (!blob) return nullptr;
  return json{{"name", ObjectName(edition, false)}, {"bytes", blob->data.size()}, {"sha256", Sha256Hex(blob->data)},
              {"updated", blob->updated}};
}

OperationResult Bundles(ServerContext& context, const Actor&, const OperationInput&) {
  json editions = json::array();
  // One read transaction covers both editions and the version, so the parts of the answer belong
  // together.
  auto txn = context.store->BeginRead();
  for (const Edition& edition : kEditions) {
    json history = History(*txn, edition);
    editions.push_back(json{{"edition", edition.id}, {"served", Served(*txn, edition)}, {"versions", history["versions"]},
                            {"current", history["current"]}});
  }
  auto version = txn->KvGet("config", "bundle_version");
  return {200, json{{"editions", editions}, {"bundle_version", version ? json(*version) : json(nullptr)}}};
}

void Audit(ServerContext& context, const Actor& actor, const std::string& action, const Edition& edition, json before, json after) {
  // Bundles lie outside the tree database, so the plan appends no ops and the audit entry is all
  // that is written. Callers run this after their bundle transaction has closed.
  WriteAudited(context, actor, [&](DataReader&, std::vector<WriteOp>&) {
    return AuditNote{action, ObjectName(edition, false), before, after, ""};
  });
}

// A bundle served before its first upload here (seeded by the build) is kept as version 1.
void KeepSeeded(StoreTxn& txn, const Edition& edition, json& history) {
  // This is what makes the first upload reversible: the seeded bundle becomes 1 and the upload 2.
  // With nothing seeded, the upload itself is 1. Only the bytes are put here; the caller has to
  // store the changed `history`.
  if (!history["versions"].empty()) return;
  auto blob = txn.BlobGet("storage", ObjectName(edition, false));
  if (!blob) return;
  txn.BlobPut("bundles", std::string(edition.id) + "/1", *blob);
  history["versions"].push_back(json{{"n", 1}, {"sha256", Sha256Hex(blob->data)}, {"bytes", blob->data.size()},
                                     {"uploaded", blob->updated}, {"by", "served before the console"}, {"note", ""}});
  history["current"] = 1;
}

OperationResult Upload(ServerContext& context, const Actor& actor, const OperationInput& input) {
  const Edition& edition = EditionParam(input.params);
  std::string note = TextParam(input.params, "note", 200, false);
  if (input.payload.empty()) throw Refusal(400, "no bundle was sent");
  std::vector<std::string> problems;
  // The whole check runs before the write transaction opens, so a refused bundle changes nothing
  // and a slow check holds up no other write.
  json counts = CheckBundle(input.payload, edition, &problems);
  if (!problems.empty())
    return {422, json{{"error", "The bundle is refused: " + problems[0]}, {"problems", problems}}};
  json entry;
  std::string version;
  json before;
  {
    auto txn = context.store->BeginWrite("~bundles");
    json history = History(*txn, edition);
    KeepSeeded(*txn, edition, history);
    // Read after KeepSeeded, so that the audit entry of a first upload names version 1 as the one
    // replaced, not null.
    before = history["current"];
    // The number follows the last entry and not the list's length, since old entries are dropped.
    // With versions 2 to 11 kept, the length is 10 and would give 11 again; the last entry gives
    // 12.
    int n = history["versions"].empty() ? 1 : history["versions"].back()["n"].get<int>() + 1;
    entry = json{{"n", n}, {"sha256", Sha256Hex(input.payload)}, {"bytes", input.payload.size()}, {"uploaded", NowMillis()},
                 {"by", actor.name}, {"note", note}, {"counts", counts}};
    txn->BlobPut("bundles", std::string(edition.id) + "/" + std::to_string(n), Blob{input.payload, "application/octet-stream", "", NowMillis()});
    history["versions"].push_back(entry);
    // An eleventh version pushes out the oldest, bytes and entry together, so a listed version
    // keeps its blob. The new one stands at the end and is not reached.
    while (history["versions"].size() > kVersionsKept) {
      txn->BlobDelete("bundles", std::string(edition.id) + "/" + history["versions"][0]["n"].dump());
      history["versions"].erase(0);
    }
    history["current"] = n;
    // The served blobs, bundle_version and the history share one commit, so "current" names the
    // bundle that is really served.
    version = Serve(*txn, edition, input.payload);
    txn->KvPut("console.bundles", edition.id, history.dump());
    txn->Commit();
  }
  Audit(context, actor, "content.upload", edition, json{{"version", before}}, json{{"version", entry["n"]}, {"bundle_version", version}});
  return {200, json{{"edition", edition.id}, {"version", entry}, {"bundle_version", version}}};
}

OperationResult Rollback(ServerContext& context, const Actor& actor, const OperationInput& input) {
  const Edition& edition = EditionParam(input.params);
  json from, to;
  std::string version;
  {
    auto txn = context.store->BeginWrite("~bundles");
    json history = History(*txn, edition);
    const json& versions = history["versions"];
    // Looks for the position of the current version in the list. With 3, 4, 5 and current 5, `at`
    // is 2 and version 4 is served; the next rollback serves 3, and one more is refused because
    // `at` is 0. A current version that is not in the list, as in an empty history, is refused
    // too.
    size_t at = 0;
    while (at < versions.size() && versions[at]["n"] != history["current"]) ++at;
    if (at == 0 || at >= versions.size()) throw Refusal(409, "There is no earlier version of the " + std::string(edition.id) + " bundle");
    from = history["current"];
    to = versions[at - 1]["n"];
    // The bytes come from the kept copy, not from the served name. A Refusal here leaves the
    // transaction uncommitted, so the served bundle stays.
    auto blob = txn->BlobGet("bundles", std::string(edition.id) + "/" + to.dump());
    if (!blob) throw Refusal(409, "The bytes of version " + to.dump() + " are gone");
    version = Serve(*txn, edition, blob->data);
    // Only the pointer moves and the newer entries stay listed. An upload after a rollback is
    // still numbered after the newest of them: with 1, 2, 3 and current 2, it becomes 4.
    history["current"] = to;
    txn->KvPut("console.bundles", edition.id, history.dump());
    txn->Commit();
  }
  Audit(context, actor, "content.rollback", edition, json{{"version", from}}, json{{"version", to}, {"bundle_version", version}});
  return {200, json{{"edition", edition.id}, {"current", to}, {"bundle_version", version}}};
}

}  // namespace

// The pair of null pointers marks the end of the table, which carries no length of its own, so new
// operations go before it.
const OperationDef kContentOperations[] = {
    {"content.bundles", Bundles}, {"content.upload", Upload}, {"content.rollback", Rollback}, {nullptr, nullptr}};

}  // namespace server::console
