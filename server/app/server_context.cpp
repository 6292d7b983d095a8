/*
 * Builds the state that request handlers share and keeps it running in the background. Create
 * prepares secrets, rules, store, database, tokens and hubs in order of dependence, seeds content,
 * then starts the store listener and the ticker thread. From then on the listener passes on
 * messages from other processes, while the ticker drives both hubs and folds statistics. Identify
 * turns a request's credential into a Caller, and Revoked cuts off a token family. The destructor
 * stops the ticker and then the store before the hubs are destroyed.
 */
#include "server/app/server_context.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "server/app/change_hub.h"
#include "server/app/whole_file.h"
#include "server/auth/secret_files.h"
#include "server/console/console.h"
#include "server/console/stats_rollup.h"
#include "server/console/tuning_keys.h"
#include "server/db/bounded_json.h"

namespace server {

namespace {


// Suffixes are compared with case: "a.png" is image/png, but "a.PNG" falls through to
// application/octet-stream.
std::string ContentTypeOf(const std::string& name) {
  auto ends = [&](const char* suffix) {
    std::string s = suffix;
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  };
  if (ends(".png")) return "image/png";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  if (ends(".json")) return "application/json";
  if (ends(".txt")) return "text/plain";
  return "application/octet-stream";
}

}  // namespace

// Fills in absent keys only, so a value changed by an operator survives a restart.
void EnsureDefaultConfig(Store& store) {
  auto txn = store.BeginWrite("~config");
  for (const auto& entry : console::TuningKeys()) {
    if (!txn->KvGet("config", entry.key)) txn->KvPut("config", entry.key, entry.builtIn);
  }
  txn->Commit();
}

bool SeedFromFolder(ServerContext& context, const std::string& folder, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    *error = "seed folder " + folder + " does not exist";
    return false;
  }
  // All seeding shares this transaction, and an error returns before Commit.
  auto txn = context.store->BeginWrite("");
  fs::path storage = fs::path(folder) / "storage";
  if (fs::is_directory(storage, ec)) {
    for (const auto& entry : fs::recursive_directory_iterator(storage)) {
      if (!entry.is_regular_file()) continue;
      // The name is relative to the storage folder with forward slashes on every platform:
      // storage/img/a.png becomes "img/a.png".
      std::string name = fs::relative(entry.path(), storage).generic_string();
      Blob blob;
      if (!ReadWholeFile(entry.path().string(), &blob.data)) {
        *error = "cannot read " + entry.path().string();
        return false;
      }
      blob.contentType = ContentTypeOf(name);
      blob.etag = HashHex(blob.data);
      auto old = txn->BlobGet("storage", name);
      // Unchanged content is skipped, which keeps its old update time across restarts with the
      // same seed folder.
      if (old && old->etag == blob.etag) continue;
      blob.updated = NowMillis();
      txn->BlobPut("storage", name, blob);
    }
  }
  std::string configText;
  if (ReadWholeFile((fs::path(folder) / "config.json").string(), &configText)) {
    // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object test
    // below.
    auto config = json::parse(configText, nullptr, false);
    if (!config.is_object() || !config["entries"].is_object()) {
      *error = "seed config.json must be {\"entries\":{...}}";
      return false;
    }
    // Text is stored without its quotes and other values as JSON: "on" gives on, 5 gives 5. Unlike
    // EnsureDefaultConfig this overwrites, so each start with a seed folder sets these entries
    // again.
    for (const auto& [key, value] : config["entries"].items())
      txn->KvPut("config", key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  for (const char* kind : {"rewarded", "interstitial"}) {
    fs::path dir = fs::path(folder) / "adverts" / kind;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string id = entry.path().stem().string();
      std::string ext = entry.path().extension().string();
      std::string content;
      if (!entry.is_regular_file() || !ReadWholeFile(entry.path().string(), &content)) continue;
      // The extension is left out, so rewarded/cat.json and rewarded/cat.png share the key
      // "rewarded/cat", one as a value and the other as a blob.
      std::string key = std::string(kind) + "/" + id;
      if (ext == ".json") {
        auto creative = json::parse(content, nullptr, false);
        if (!creative.is_object()) {
          *error = "advert " + entry.path().string() + " is not a JSON object";
          return false;
        }
        txn->KvPut("adverts", key, creative.dump());
      } else if (ext == ".png") {
        txn->BlobPut("adverts", key, Blob{content, "image/png", HashHex(content), NowMillis()});
      }
    }
  }
  txn->Commit();
  return true;
}

std::unique_ptr<ServerContext> ServerContext::Create(const Settings& settings, std::string* error) {
  // A negative result is failure; 1 means the library was already started in this process and is
  // fine.
  if (sodium_init() < 0) {
    *error = "libsodium cannot start";
    return nullptr;
  }
  std::unique_ptr<ServerContext> context(new ServerContext());
  context->settings = settings;
  context->linkDomain_ = settings.linkDomain;
  std::error_code ec;
  std::filesystem::create_directories(settings.dataDir, ec);
  if (ec) {
    *error = "cannot create data folder " + settings.dataDir + ": " + ec.message();
    return nullptr;
  }

  std::string signingKey;
  if (!LoadOrCreateSecretFile(settings.SigningKeyPath(), 32, &signingKey, error)) return nullptr;
  // The first source that applies wins: the key file, a non-empty environment variable, then a key
  // kept in the data folder. A key file that cannot be read stops the start instead of falling
  // through. With no source the key stays empty and Identify recognises no operator.
  if (!settings.adminKeyFile.empty()) {
    if (!ReadSecretFile(settings.adminKeyFile, &context->adminKey, error)) return nullptr;
  } else if (const char* fromEnv = std::getenv("LEXICARTA_ADMIN_KEY"); fromEnv && *fromEnv) {
    context->adminKey = fromEnv;
  } else if (settings.createAdminKey) {
    if (!LoadOrCreateSecretFile(settings.dataDir + "/admin.key", 32, &context->adminKey, error)) return nullptr;
  }

  std::string rulesText = AccessRules::DefaultRulesText(Bounds(settings));
  if (!settings.rulesFile.empty() && !ReadWholeFile(settings.rulesFile, &rulesText)) {
    *error = "cannot read rules file " + settings.rulesFile;
    return nullptr;
  }
  json rulesDoc;
  if (ParseBoundedJson(rulesText, kMaxRulesDepth, &rulesDoc) != JsonProblem::kNone) {
    *error = "rules file " + settings.rulesFile + " is not JSON";
    return nullptr;
  }
  std::string problem;
  context->rules = AccessRules::Parse(rulesDoc, &problem);
  if (!context->rules) {
    *error = "rules: " + problem;
    return nullptr;
  }

  try {
    // Every worker may hold a connection while streams and publishing take a few more.
    context->store = OpenStore(settings.StoreSpec(), settings.sqliteSync, settings.workers + 4);
    std::vector<IndexDef> indexes = context->rules->Indexes();
    for (auto& extra : console::ConsoleIndexes()) {
      // An index the rules already define for the same collection and child is not added a second
      // time.
      bool known = std::any_of(indexes.begin(), indexes.end(), [&](const IndexDef& def) {
        return def.collection == extra.collection && def.child == extra.child;
      });
      if (!known) indexes.push_back(std::move(extra));
    }
    context->db = std::make_unique<TreeDatabase>(*context->store, std::move(indexes),
                                                 context->rules->PlayerCollections());
    context->db->PrepareIndexes();
    EnsureDefaultConfig(*context->store);
  } catch (const std::exception& e) {
    *error = std::string("store: ") + e.what();
    return nullptr;
  }
  context->tokens =
      std::make_unique<TokenService>(*context->store, signingKey, settings.tokenSeconds, settings.refreshTokenDays);
  context->identities = std::make_unique<IdentityVerifier>(settings.providers);
  context->origin = RandomHex(8);
  context->changes = std::make_unique<ChangeHub>(*context);
  context->push = std::make_unique<PushHub>(*context);
  // Runs after EnsureDefaultConfig, so seeded entries replace the built-in values.
  if (!settings.seedDir.empty() && !SeedFromFolder(*context, settings.seedDir, error)) return nullptr;

  // The listener and the ticker outlive this function and use the raw pointer; the destructor ends
  // both before the object goes. The hubs and tokens they call must exist by now.
  ServerContext* raw = context.get();
  try {
    context->tokens->LoadRevoked();
  } catch (const std::exception& e) {
    *error = std::string("store: ") + e.what();
    return nullptr;
  }
  // Revocations and changes sent while the link to the other processes was down are gone:
  // once it is back, read the revoked tokens again and let every stream read its node afresh.
  context->store->Listen(
      [raw](const std::string& channel, const std::string& payload) {
        if (channel == "lexicarta_changes") raw->changes->OnRemote(payload);
        if (channel == "lexicarta_push") raw->push->OnRemote(payload);
        if (channel == "lexicarta_auth") raw->Revoked(payload);
      },
      [raw] {
        // The exception is caught here so that Resync still runs when the reload fails.
        try {
          raw->tokens->LoadRevoked();
        } catch (const std::exception&) {
          // The store is away again; the next resumption reads them.
        }
        raw->changes->Resync();
      });
  // Must be set before the thread starts: Tick takes a false value as the order to stop and would
  // return at its first wait.
  context->ticking_ = true;
  context->ticker_ = std::thread([raw] { raw->Tick(); });
  return context;
}

ServerContext::~ServerContext() {
  {
    // Changing the flag under the mutex keeps the wake-up from slipping in between Tick's test of
    // the flag and its wait. When Create failed early there is no thread, hence the joinable test
    // below.
    std::lock_guard<std::mutex> lock(tickMutex_);
    ticking_ = false;
  }
  tickWake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
  store.reset();  // stops the listener before the hubs go
}

// Runs on the ticker thread about every 200 ms until the destructor clears ticking_.
void ServerContext::Tick() {
  constexpr int64_t kFoldEveryMs = 2000;
  constexpr int kFoldBatch = 10000;
  int64_t lastKeepAlive = NowMillis();
  int64_t lastFold = lastKeepAlive;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(tickMutex_);
      // True means stop, and a timeout gives false and lets the tick go on. The lock is released
      // before the work, so a slow fold does not hold up the destructor at the mutex.
      if (tickWake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return !ticking_; })) return;
    }
    int64_t now = NowMillis();
    // With keepAliveSeconds at 30, the first tick at least 30000 ms after the last keep-alive
    // sends the next.
    bool keepAlive = now - lastKeepAlive >= settings.keepAliveSeconds * 1000LL;
    if (keepAlive) lastKeepAlive = now;
    changes->Tick(now, keepAlive);
    push->Tick(keepAlive);
    if (now - lastFold >= kFoldEveryMs) {
      // Noted before the fold, so a failed one also waits the full 2 seconds.
      lastFold = now;
      try {
        console::FoldStats(*this, kFoldBatch);
      } catch (const std::exception&) {
        // The store is away; the next tick tries again.
      }
    }
  }
}

// Returns a copy made under the lock, since SetLinkDomain may change the text from another thread.
// settings.linkDomain keeps the value from the start.
std::string ServerContext::LinkDomain() const {
  std::lock_guard<std::mutex> lock(linkMutex_);
  return linkDomain_;
}

void ServerContext::SetLinkDomain(const std::string& domain) {
  std::lock_guard<std::mutex> lock(linkMutex_);
  linkDomain_ = domain;
}

// No credential gives a default Caller, the admin key one with just admin set, a rejected token
// one with badToken set. The "auth" query parameter wins over the Authorization header.
Caller ServerContext::Identify(const Request& request) const {
  Caller caller;
  std::string token = request.Query("auth");
  const std::string& header = request.Header("authorization");
  if (token.empty() && header.rfind("Bearer ", 0) == 0) token = header.substr(7);
  if (token.empty()) return caller;
  if (!adminKey.empty() && SecretEquals(token, adminKey)) {
    caller.admin = true;
    return caller;
  }
  auto identity = tokens->Verify(token);
  if (!identity) {
    caller.badToken = true;
    return caller;
  }
  caller.auth = json{{"uid", identity->uid}, {"provider", "anonymous"}};
  // Unknown ids are left out rather than stored empty, so their presence in auth means they are
  // known.
  if (!identity->deviceId.empty()) caller.auth["deviceId"] = identity->deviceId;
  if (!identity->fbId.empty()) caller.auth["fbId"] = identity->fbId;
  if (!identity->appleId.empty()) caller.auth["appleId"] = identity->appleId;
  caller.expiresAt = identity->expiresAt;
  caller.family = identity->family;
  return caller;
}

// The token service learns of it first, so a client that reconnects after its stream is cut meets
// the revocation already noted.
void ServerContext::Revoked(const std::string& family) {
  tokens->NoteRevoked(family);
  changes->Revoke(family);
}

// The values are matched by position, so their order must follow the fields of RecordBounds.
RecordBounds Bounds(const Settings& settings) {
  return RecordBounds{settings.maxCoins, settings.maxLevel, settings.maxNameLength};
}

}  // namespace server
