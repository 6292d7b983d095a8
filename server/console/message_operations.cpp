// What operators show in the game: messages for everyone, server-defined dialogs (checked field by
// field against the record the game reads), house adverts, and push messages with the number of
// devices they reached.
#include "server/app/change_hub.h"
#include "server/auth/secret_files.h"
#include "server/auth/token_service.h"
#include "server/console/console_store.h"

namespace server::console {

namespace {

// DialogRecord compares NewLand with these spellings byte for byte, so "egypt" passes and "Egypt"
// is refused.
const char* const kIslands[] = {"egypt", "france", "australia", "israel", "mexico", "usa", "greenland",
                                "morocco", "united_kingdom", "china", "india", "russia"};

// A path that holds nothing, or anything other than an object, is answered as an empty object, so
// the caller can walk "items" without a null check.
OperationResult ListNode(ServerContext& context, const char* path) {
  json node = ReadNode(context, path);
  return {200, json{{"items", node.is_object() ? node : json::object()}}};
}

// Replaces the whole node at the path, so a field left out of `value` does not survive from the
// old record. The old value is read inside the write callback, which lets the audit entry show
// exactly what this write replaced. The first character of the joined path is cut off, in the
// audit entry and in the answer alike.
OperationResult PutNode(ServerContext& context, const Actor& actor, const std::string& action, const Segments& path,
                        const json& value) {
  WriteAudited(context, actor, [&](DataReader& current, std::vector<WriteOp>& ops) {
    json before = current.ValueAt(path);
    ops.push_back(WriteOp{path, value});
    return AuditNote{action, JoinPath(path).substr(1), before, value, ""};
  });
  return {200, json{{"written", JoinPath(path).substr(1)}, {"value", value}}};
}

OperationResult MessagesList(ServerContext& context, const Actor&, const OperationInput&) { return ListNode(context, "Messages"); }

OperationResult MessagePut(ServerContext& context, const Actor& actor, const OperationInput& input) {
  // Ids from kFirstReplyMessageId upward belong to the replies that report_operations.cpp numbers
  // by itself. Stopping one below keeps an operator's message from ever sharing an id with a
  // reply.
  int64_t id = WholeParam(input.params, "MessageId", 0, kFirstReplyMessageId - 1);
  // Os and Version may be left out and are then stored as empty text, the same values a reply
  // carries.
  json message{{"MessageId", id},
               {"Title", TextParam(input.params, "Title", 200)},
               {"Desc", TextParam(input.params, "Desc", 2000)},
               {"Show", FlagParam(input.params, "Show", true)},
               {"Os", TextParam(input.params, "Os", 40, false)},
               {"Version", TextParam(input.params, "Version", 40, false)}};
  // The id is both the key and a field of the message, so putting an id that exists replaces that
  // message.
  return PutNode(context, actor, "messages.put", {"Messages", std::to_string(id)}, message);
}

std::string HttpAddress(const json& params, const char* name) {
  std::string address = TextParam(params, name, 2000, false);
  if (!address.empty() && address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0)
    throw Refusal(400, std::string(name) + " must be an http or https address");
  // The bytes are read as unsigned because a signed char would make the bytes of non-ASCII letters
  // negative, and the test for less than 0x21 would then refuse them. 0x21 is the first printable
  // character after the space.
  for (unsigned char c : address)
    if (c < 0x21 || c == 0x7f) throw Refusal(400, std::string(name) + " must not hold spaces or control characters");
  return address;
}

// Every field of the record the game reads, with the kind it reads it as.
json DialogRecord(const json& params) {
  // The record is built from scratch out of the parameters. Only Title is required; a text left
  // out becomes "", and a flag left out takes the fallback given here.
  json dialog{{"Title", TextParam(params, "Title", 200)},
              {"Image", HttpAddress(params, "Image")},
              {"Icon", HttpAddress(params, "Icon")},
              {"Show", FlagParam(params, "Show", true)},
              {"ShowOnlyToVIP", FlagParam(params, "ShowOnlyToVIP", false)},
              {"HideFromVIP", FlagParam(params, "HideFromVIP", false)},
              {"OS", TextParam(params, "OS", 40, false)},
              {"NewLand", TextParam(params, "NewLand", 40, false)},
              {"OnlyVersion", TextParam(params, "OnlyVersion", 40, false)}};
  // These numbers are optional, but WholeParam refuses a missing or null value, so both cases are
  // caught first and stored as 0. The upper bound is the largest signed 32-bit number.
  for (const char* field : {"ShowWhenCoinsUnder", "ShowWhenLevel", "ShowWhenAboveLevel", "ModuloTimes", "QuestionWrongTimes"})
    dialog[field] = params.contains(field) && !params[field].is_null() ? WholeParam(params, field, 0, 2147483647) : 0;
  // Checked after the record is built but before it is returned, so DialogPut refuses an unknown
  // island before it has opened a write.
  std::string land = dialog["NewLand"];
  if (!land.empty() && std::none_of(std::begin(kIslands), std::end(kIslands), [&](const char* island) { return land == island; }))
    throw Refusal(400, "NewLand must be empty or an island name (egypt, france, australia, ...)");
  return dialog;
}

OperationResult DialogsList(ServerContext& context, const Actor&, const OperationInput&) { return ListNode(context, "CustomDialogs"); }

OperationResult DialogPut(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string key = KeyParam(input.params, "key");
  // The record is complete and checked before PutNode is entered. An existing dialog with this key
  // is replaced as a whole, and fields not sent again fall back to their defaults.
  return PutNode(context, actor, "dialogs.put", {"CustomDialogs", key}, DialogRecord(input.params));
}

// Shared removal for messages and dialogs. The existence test runs inside the write callback, on
// the same data the removal applies to, and a refusal there leaves before an operation is queued.
OperationResult RemoveNode(ServerContext& context, const Actor& actor, const char* top, const char* action,
                           const std::string& key) {
  WriteAudited(context, actor, [&](DataReader& current, std::vector<WriteOp>& ops) {
    json before = current.ValueAt({top, key});
    if (before.is_null()) throw Refusal(404, std::string("Nothing at ") + top + "/" + key);
    // Writing null at a path is how a node is removed from the tree.
    ops.push_back(WriteOp{{top, key}, nullptr});
    return AuditNote{action, std::string(top) + "/" + key, before, nullptr, ""};
  });
  return {200, json{{"removed", std::string(top) + "/" + key}}};
}

// The message is named by its key as text, not by a numeric MessageId: message 12 is removed with
// "key": "12".
OperationResult MessageRemove(ServerContext& context, const Actor& actor, const OperationInput& input) {
  return RemoveNode(context, actor, "Messages", "messages.remove", KeyParam(input.params, "key"));
}
OperationResult DialogRemove(ServerContext& context, const Actor& actor, const OperationInput& input) {
  return RemoveNode(context, actor, "CustomDialogs", "dialogs.remove", KeyParam(input.params, "key"));
}

// A picture for a dialog, kept in the server's file storage, at an address the game can fetch.
OperationResult DialogPicture(ServerContext& context, const Actor& actor, const OperationInput& input) {
  // KeyParam refuses a slash or a dot in the name, so the picture stays directly under "dialogs/"
  // and the only extension is the one added here: "sale" becomes "dialogs/sale.png".
  std::string name = "dialogs/" + KeyParam(input.params, "name") + ".png";
  // The first eight bytes of every PNG file are this fixed signature. Only the signature is
  // compared; the picture itself is not decoded.
  if (input.payload.size() < 8 || input.payload.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
    throw Refusal(400, "the picture must be a PNG file");
  {
    // The inner block ends this transaction before WriteAudited begins its own write below.
    auto txn = context.store->BeginWrite("~storage");
    txn->BlobPut("storage", name, Blob{input.payload, "image/png", HashHex(input.payload), NowMillis()});
    txn->Commit();
  }
  // The object name has to be encoded because it holds a slash and must stay a single path segment
  // after "/o/".
  std::string address = context.settings.linkScheme + "://" + context.LinkDomain() + "/v0/b/" +
                        UrlEncode(context.settings.bucket) + "/o/" + UrlEncode(name) + "?alt=media";
  // The callback queues no tree operation, since the picture is not in the tree; the call is made
  // for the audit entry alone. The entry keeps the size of the picture, not its bytes.
  WriteAudited(context, actor, [&](DataReader&, std::vector<WriteOp>&) {
    return AuditNote{"dialogs.picture", "storage/" + name, nullptr, json{{"bytes", input.payload.size()}}, ""};
  });
  return {200, json{{"address", address}}};
}

// Builds the key that the advert's text and its image share, such as "rewarded/summer-1". The id
// cannot hold a slash, so the key has exactly one, between kind and id. AdvertPut and AdvertRemove
// both build their key here and so agree on it.
std::string AdvertKey(const json& params) {
  std::string kind = TextParam(params, "kind", 20);
  if (kind != "rewarded" && kind != "interstitial") throw Refusal(400, "kind must be rewarded or interstitial");
  std::string id = TextParam(params, "id", 64);
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') throw Refusal(400, "id may hold letters, digits, _ and - only");
  return kind + "/" + id;
}

OperationResult AdvertsList(ServerContext& context, const Actor&, const OperationInput&) {
  json items = json::object();
  // One read transaction covers the list and the image lookups, so hasImage belongs to the same
  // state as the texts.
  auto txn = context.store->BeginRead();
  for (auto& [key, creative] : txn->KvList("adverts")) {
    json item = json::parse(creative);
    item["hasImage"] = txn->BlobGet("adverts", key).has_value();
    items[key] = item;
  }
  return {200, json{{"items", items}}};
}

// Adverts live outside the tree: the change and then its audit entry.
OperationResult AdvertPut(ServerContext& context, const Actor& actor, const OperationInput& input) {
  // All parameters and the image are checked before the write transaction is opened, so refused
  // input leaves the stored advert as it was.
  std::string key = AdvertKey(input.params);
  json creative{{"title", TextParam(input.params, "title", 200)},
                {"text", TextParam(input.params, "text", 1000, false)},
                {"clickUrl", HttpAddress(input.params, "clickUrl")},
                {"seconds", WholeParam(input.params, "seconds", 1, 60)}};
  bool hasImage = !input.payload.empty();
  // No length check is needed here: compare takes at most the bytes there are, and a payload
  // shorter than eight bytes is simply unequal to the signature.
  if (hasImage && input.payload.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) throw Refusal(400, "the image must be a PNG file");
  // Stays null when the advert is new, and the audit entry then shows that nothing was there
  // before.
  json before;
  {
    auto txn = context.store->BeginWrite("~adverts");
    if (auto old = txn->KvGet("adverts", key)) before = json::parse(*old);
    txn->KvPut("adverts", key, creative.dump());
    // Without an upload the stored image is left alone, so an operator can change the texts
    // without sending the picture again.
    if (hasImage) txn->BlobPut("adverts", key, Blob{input.payload, "image/png", HashHex(input.payload), NowMillis()});
    txn->Commit();
  }
  WriteAudited(context, actor, [&](DataReader&, std::vector<WriteOp>&) {
    return AuditNote{"adverts.put", "adverts/" + key, before, creative, ""};
  });
  return {200, json{{"key", key}, {"creative", creative}}};
}

OperationResult AdvertRemove(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string key = AdvertKey(input.params);
  json before;
  {
    auto txn = context.store->BeginWrite("~adverts");
    auto old = txn->KvGet("adverts", key);
    // Thrown before anything is deleted or committed.
    if (!old) throw Refusal(404, "No advert " + key);
    before = json::parse(*old);
    txn->KvDelete("adverts", key);
    // The image has to go together with the text. If it stayed, a later advert put under the same
    // key without an upload would show the old picture.
    txn->BlobDelete("adverts", key);
    txn->Commit();
  }
  WriteAudited(context, actor, [&](DataReader&, std::vector<WriteOp>&) {
    return AuditNote{"adverts.remove", "adverts/" + key, before, nullptr, ""};
  });
  return {200, json{{"removed", key}}};
}

OperationResult PushSend(ServerContext& context, const Actor& actor, const OperationInput& input) {
  json data = input.params.value("data", json::object());
  if (!data.is_object() || data.empty()) throw Refusal(400, "data must be a non-empty object of texts");
  // Push data carries text only: {"level": "5"} passes and {"level": 5} is refused.
  for (const auto& [key, value] : data.items())
    if (key.empty() || !value.is_string()) throw Refusal(400, "data values must be text");
  // For "all" the target keeps its default value; only a player or a token fills it in.
  PushTarget target;
  std::string to = TextParam(input.params, "to", 10);
  if (to == "player") target = PushTarget{PushTarget::Kind::kUser, KeyParam(input.params, "userId")};
  else if (to == "token") target = PushTarget{PushTarget::Kind::kToken, TextParam(input.params, "token", 256)};
  else if (to != "all") throw Refusal(400, "to must be all, player or token");
  // Sent before the audit entry is written, because the entry records the number of devices
  // reached. Zero devices is a normal answer here, unlike in SendSpins.
  int reached = context.push->Send(target, data);
  // For a single token the audit entry says only that one was used; the token itself is not
  // written there.
  std::string who = to == "player" ? "Users/" + target.value : to == "all" ? "all devices" : "one push token";
  WriteAudited(context, actor, [&](DataReader&, std::vector<WriteOp>&) {
    return AuditNote{"push.send", who, nullptr, json{{"data", data}, {"devices", reached}}, ""};
  });
  return {200, json{{"sent", true}, {"devices", reached}}};
}

}  // namespace

// The null name at the end marks the end of the table for the lookup in operations.cpp, which has
// no other way to know its length, so it must stay last.
const OperationDef kMessageOperations[] = {
    {"messages.list", MessagesList},   {"messages.put", MessagePut},       {"messages.remove", MessageRemove},
    {"dialogs.list", DialogsList},     {"dialogs.put", DialogPut},         {"dialogs.remove", DialogRemove},
    {"dialogs.picture", DialogPicture}, {"adverts.list", AdvertsList},     {"adverts.put", AdvertPut},
    {"adverts.remove", AdvertRemove},  {"push.send", PushSend},            {nullptr, nullptr}};

}  // namespace server::console
