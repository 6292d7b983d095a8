/*
 * Turns the words of an admin command line into HTTP requests to a running server and prints the
 * answers. RunAdmin reads the leading options, finds the operator key and hands the remaining
 * words to Admin::Run, which picks a request by the first word and passes what it does not match
 * to RunConsoleCommand. Requests go out through Call, either directly or through Op, which wraps a
 * named console operation. Call leaves the answer in lastBody_ for the methods that print it in
 * their own form. Exit codes are 0 for success, 1 for a failed request and 2 for wrong usage, a
 * missing key or an unusable local file.
 */
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "server/app/command_line.h"
#include "server/app/whole_file.h"
#include "server/auth/secret_files.h"
#include "server/http/http_client.h"
#include "server/http/http_message.h"

namespace server {

namespace {

using json = nlohmann::json;

const char* kAdminUsage =
    "usage: lexicarta-server admin --server URL [--key-file FILE] COMMAND\n"
    "commands: config get | config set KEY=VALUE... | config replace FILE\n"
    "          upload FILE NAME | remove-object NAME | advert KIND ID JSONFILE [PNGFILE]\n"
    "          message ID TITLE DESC [--os OS] [--version V] [--hidden] | dialog KEY JSONFILE\n"
    "          push (--token T | --all) KEY=VALUE... | reports | events [--after ID]\n"
    "          get PATH | put PATH JSONFILE | delete PATH\n"
    "          reward-link (--coins N | --spins N) [--expires-days D] [--note TEXT] | reward-links\n"
    "          redemptions CODE | player find TEXT [--by name|userId|deviceId|fbId|appleId]\n"
    "          player show UID | player block UID [REASON] | player unblock UID [REASON]\n"
    "          player coins UID N REASON | player vip UID true|false REASON | player spins UID N REASON\n"
    "          report-status UID new|read|done | reply UID TITLE TEXT\n"
    "          bundle list | bundle upload he|en FILE [NOTE] | bundle rollback he|en\n"
    "          stats players|retention|funnel|difficulty|coins|daily [--days N] [--csv] | audit\n"
    "          op NAME [JSON]   (any console operation)\n"
    "the key comes from --key-file or LEXICARTA_ADMIN_KEY\n";

// Holds references to the client and both output streams, which must outlive it. One object serves
// one command at a time, since lastBody_ is overwritten by the next successful request.
class Admin {
 public:
  Admin(HttpClient& client, std::string prefix, std::string key, std::ostream& out, std::ostream& err)
      : client_(client), prefix_(std::move(prefix)), key_(std::move(key)), out_(out), err_(err) {}

  // Sends one request; prints the answer body on success. Returns the exit code.
  int Call(const std::string& method, const std::string& target, const std::string& body = "",
           const std::string& contentType = "application/json", bool print = true) {
    HttpResult result = client_.Send(method, prefix_ + target, body,
                                     {{"Authorization", "Bearer " + key_}, {"Content-Type", contentType}, {"X-Lexicarta-Operator", OperatorName()}});
    // Status 0 means there is no HTTP answer to show, so the client's own error text is printed
    // instead.
    if (result.status == 0) {
      err_ << "lexicarta-server admin: " << result.error << "\n";
      return 1;
    }
    if (result.status >= 400) {
      err_ << "lexicarta-server admin: " << method << " " << target << " answered " << result.status << ": "
           << result.body << "\n";
      return 1;
    }
    if (print && !result.body.empty()) out_ << result.body << "\n";
    // Set only on success, so callers check the return code before reading it; after a failure it
    // still holds the previous answer.
    lastBody_ = result.body;
    return 0;
  }

  // Runs a console operation (the same the console runs) and prints its answer.
  int Op(const std::string& name, const json& params, const std::string& payload = "", bool pretty = true) {
    std::string target = "/v1/admin/" + name;
    std::string body = params.dump();
    std::string type = "application/json";
    // A payload takes over the request body as raw bytes, and the JSON parameters move,
    // URL-encoded, into the query. Without one, the parameters are the body themselves.
    if (!payload.empty()) {
      target += "?params=" + UrlEncode(body);
      body = payload;
      type = "application/octet-stream";
    }
    // Call is told not to print, so that the answer appears once, in the form chosen below.
    if (int rc = Call("POST", target, body, type, false); rc != 0) return rc;
    // Parsing without exceptions lets an answer that is not JSON be printed as it came.
    json answer = json::parse(lastBody_, nullptr, false);
    if (pretty) out_ << (answer.is_discarded() ? lastBody_ : answer.dump(2)) << "\n";
    return 0;
  }

  // Needs at least one word, which RunAdmin checks. need(n) counts the command word too, so
  // "upload FILE NAME" is need(3). A known command with too few words matches nothing here, goes
  // on to RunConsoleCommand and ends in the usage text.
  int Run(const std::vector<std::string>& a) {
    const std::string& command = a[0];
    auto need = [&](size_t n) { return a.size() >= n; };
    if (command == "config" && need(2)) {
      if (a[1] == "get") return Call("GET", "/v1/config");
      if (a[1] == "set" && need(3)) {
        json entries = json::object();
        for (size_t i = 2; i < a.size(); ++i) {
          size_t eq = a[i].find('=');
          if (eq == std::string::npos) return Usage();
          // Splits at the first '=', so "A=b=c" sets A to "b=c" and "A=" sets it to an empty
          // string. Values are sent as strings, and a repeated key keeps its last value.
          entries[a[i].substr(0, eq)] = a[i].substr(eq + 1);
        }
        return Op("tuning.set", json{{"entries", entries}});
      }
      if (a[1] == "replace" && need(3)) return SendFile("PUT", "/v1/config", a[2]);
      return Usage();
    }
    if (command == "upload" && need(3)) {
      std::string data;
      if (!ReadWholeFile(a[1], &data)) return Missing(a[1]);
      return Call("POST", "/v0/b/" + Bucket() + "/o?name=" + UrlEncode(a[2]), data, "application/octet-stream");
    }
    if (command == "remove-object" && need(2)) return Call("DELETE", "/v0/b/" + Bucket() + "/o/" + UrlEncode(a[1]));
    if (command == "advert" && need(4)) {
      json params;
      if (!ReadJsonFile(a[3], &params)) return 2;
      // Set after the file is read, so the kind and id from the command line replace members of
      // the same name in the file.
      params["kind"] = a[1];
      params["id"] = a[2];
      std::string png;
      // The picture is optional: without a fifth word png stays empty, and Op sends the parameters
      // as a plain JSON body.
      if (need(5) && !ReadWholeFile(a[4], &png)) return Missing(a[4]);
      return Op("adverts.put", params, png);
    }
    if (command == "message" && need(4)) {
      // The id goes through atoi, so a word that does not start with a number becomes 0. The
      // message is shown, with empty Os and Version, unless the options below change that.
      json message{{"MessageId", std::atoi(a[1].c_str())}, {"Title", a[2]}, {"Desc", a[3]}, {"Show", true},
                   {"Os", ""}, {"Version", ""}};
      for (size_t i = 4; i < a.size(); ++i) {
        if (a[i] == "--os" && i + 1 < a.size()) message["Os"] = a[++i];
        else if (a[i] == "--version" && i + 1 < a.size()) message["Version"] = a[++i];
        else if (a[i] == "--hidden") message["Show"] = false;
        else return Usage();
      }
      return Op("messages.put", message);
    }
    if (command == "dialog" && need(3)) {
      json params;
      if (!ReadJsonFile(a[2], &params)) return 2;
      params["key"] = a[1];
      return Op("dialogs.put", params);
    }
    if (command == "push" && need(3)) {
      json body{{"data", json::object()}};
      // Targets and KEY=VALUE pairs may come in any order. If several targets are given, the last
      // one decides "to".
      for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--all") {
          body["to"] = "all";
        } else if (a[i] == "--token" && i + 1 < a.size()) {
          body["to"] = "token";
          body["token"] = a[++i];
        } else if (a[i] == "--user" && i + 1 < a.size()) {
          body["to"] = "player";
          body["userId"] = a[++i];
        } else {
          size_t eq = a[i].find('=');
          // An option whose value is absent, such as a closing --token, also ends up here and is
          // refused for having no '='.
          if (eq == std::string::npos) return Usage();
          body["data"][a[i].substr(0, eq)] = a[i].substr(eq + 1);
        }
      }
      if (!body.contains("to")) return Usage();
      return Op("push.send", body);
    }
    if (command == "reports") return Op("reports.list", json::object());
    if (command == "events") return Events(a);
    if (command == "get" && need(2)) return Call("GET", DbPath(a[1]) + "?print=pretty");
    if (command == "put" && need(3)) return SendFile("PUT", DbPath(a[1]), a[2]);
    if (command == "delete" && need(2)) return Call("DELETE", DbPath(a[1]));
    return RunConsoleCommand(a);
  }

 private:
  int RunConsoleCommand(const std::vector<std::string>& a) {
    const std::string& command = a[0];
    auto need = [&](size_t n) { return a.size() >= n; };
    if (command == "reward-link") return RewardLink(a);
    if (command == "reward-links") return Op("rewardLinks.list", json::object());
    if (command == "redemptions" && need(2)) return Op("rewardLinks.redemptions", json{{"code", a[1]}});
    if (command == "player" && need(3)) return Player(a);
    if (command == "report-status" && need(3)) return Op("reports.setStatus", json{{"userId", a[1]}, {"status", a[2]}});
    if (command == "reply" && need(4)) return Op("reports.reply", json{{"userId", a[1]}, {"title", a[2]}, {"text", a[3]}});
    if (command == "bundle" && need(2)) return Bundle(a);
    if (command == "stats" && need(2)) return Stats(a);
    if (command == "audit") return Op("audit.list", json::object());
    if (command == "op" && need(2)) {
      // Text that cannot be parsed gives a discarded value, which is not an object, so one test
      // refuses both that and valid JSON of another kind, such as a list.
      json params = need(3) ? json::parse(a[2], nullptr, false) : json::object();
      if (!params.is_object()) return Usage();
      return Op(a[1], params);
    }
    return Usage();
  }

  // Reads options in pairs after the command word. Exactly one of --coins and --spins must be
  // given, because each sets both kind and amount.
  int RewardLink(const std::vector<std::string>& a) {
    json params = json::object();
    for (size_t i = 1; i + 1 < a.size(); i += 2) {
      if (a[i] == "--coins" || a[i] == "--spins") {
        if (params.contains("kind")) return Usage();
        // Dropping the two dashes turns "--coins" into the kind "coins". The amount is passed on
        // as typed, as a string.
        params["kind"] = a[i].substr(2);
        params["amount"] = a[i + 1];
      } else if (a[i] == "--expires-days") {
        params["expiresInDays"] = a[i + 1];
      } else if (a[i] == "--note") {
        params["note"] = a[i + 1];
      } else {
        return Usage();
      }
    }
    // The command word plus whole pairs is an odd number of words. An even one, such as the four
    // of "reward-link --coins 50 --note", means the last option has no value, which the loop skips
    // silently.
    if (!params.contains("kind") || a.size() % 2 == 0) return Usage();
    // Asks Op not to print, so that the output is the bare link, easy to copy or use in a script.
    if (int rc = Op("rewardLinks.create", params, "", false); rc != 0) return rc;
    json link = json::parse(lastBody_);
    out_ << link["Link"].get<std::string>() << "\n";
    return 0;
  }

  int Player(const std::vector<std::string>& a) {
    const std::string& action = a[1];
    std::string reason = a.size() >= 4 ? a.back() : "";
    if (action == "find") {
      json params{{"q", a[2]}};
      if (a.size() == 5 && a[3] == "--by") params["by"] = a[4];
      else if (a.size() != 3) return Usage();
      return Op("players.find", params);
    }
    if (action == "show") return Op("players.get", json{{"userId", a[2]}});
    // The reason is a single word of the command line, so one with spaces has to be quoted;
    // without it an empty string is sent.
    if (action == "block" || action == "unblock")
      return Op("players.block", json{{"userId", a[2]}, {"blocked", action == "block"}, {"reason", a.size() >= 4 ? a[3] : ""}});
    // The actions left take exactly an id, a value and a reason, five words with "player" and the
    // action. This makes the reason mandatory for them, and makes a.back() above the same word as
    // a[4].
    if (a.size() != 5) return Usage();
    if (action == "coins") return Op("players.grant", json{{"userId", a[2]}, {"coins", a[3]}, {"reason", reason}});
    if (action == "vip") return Op("players.grant", json{{"userId", a[2]}, {"vip", a[3]}, {"reason", reason}});
    if (action == "spins") return Op("players.sendSpins", json{{"userId", a[2]}, {"spins", a[3]}, {"reason", reason}});
    return Usage();
  }

  int Bundle(const std::vector<std::string>& a) {
    if (a[1] == "list") return Op("content.bundles", json::object());
    if (a[1] == "rollback" && a.size() == 3) return Op("content.rollback", json{{"edition", a[2]}});
    // Also catches a rollback with the wrong number of words, which did not match the line above.
    if (a[1] != "upload" || a.size() < 4) return Usage();
    std::string bytes;
    if (!ReadWholeFile(a[3], &bytes)) return Missing(a[3]);
    return Op("content.upload", json{{"edition", a[2]}, {"note", a.size() >= 5 ? a[4] : ""}}, bytes);
  }

  int Stats(const std::vector<std::string>& a) {
    json params{{"chart", a[1]}};
    bool csv = false;
    for (size_t i = 2; i < a.size(); ++i) {
      if (a[i] == "--csv") csv = true;
      else if (a[i] == "--days" && i + 1 < a.size()) params["days"] = a[++i];
      else return Usage();
    }
    params["csv"] = csv;
    // Without --csv Op has already printed the chart, so there is nothing more to do. With it, the
    // table is taken out of the answer's "csv" member and written as it is, with no newline added.
    if (int rc = Op("stats.chart", params, "", !csv); rc != 0 || !csv) return rc;
    out_ << json::parse(lastBody_)["csv"].get<std::string>();
    return 0;
  }

  // Prints its own error, so callers just return 2. Only an object is accepted, because callers
  // add members to the result by name.
  bool ReadJsonFile(const std::string& path, json* out) {
    std::string text;
    if (!ReadWholeFile(path, &text)) return Missing(path), false;
    *out = json::parse(text, nullptr, false);
    if (out->is_object()) return true;
    err_ << "lexicarta-server admin: " << path << " is not a JSON object\n";
    return false;
  }

  // Sent with every request in X-Lexicarta-Operator. An unset or empty USER gives the general name
  // instead.
  static std::string OperatorName() {
    const char* user = std::getenv("USER");
    return user && *user ? user : "command line";
  }

  int Usage() {
    err_ << kAdminUsage;
    return 2;
  }
  int Missing(const std::string& path) {
    err_ << "lexicarta-server admin: cannot read " << path << "\n";
    return 2;
  }
  // The parse is only a check made before anything is sent; the server receives the file's text
  // unchanged. Unlike ReadJsonFile, it accepts any JSON value, so a bare number or null can be
  // written too.
  int SendFile(const std::string& method, const std::string& target, const std::string& path) {
    std::string text;
    if (!ReadWholeFile(path, &text)) return Missing(path);
    if (json::parse(text, nullptr, false).is_discarded()) {
      err_ << "lexicarta-server admin: " << path << " is not JSON\n";
      return 2;
    }
    return Call(method, target, text);
  }
  // Encodes each segment separately so that the slashes between them survive, and drops empty
  // ones: "Users/u1" and "/Users//u1/" both give "/Users/u1/.json". An empty path or "/" gives
  // "/.json", the root, which matters most for delete.
  std::string DbPath(const std::string& path) {
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) out += "/" + UrlEncode(path.substr(start, end - start));
      start = end + 1;
    }
    return out + "/.json";
  }
  // Encoded here because callers place it straight into a URL path.
  std::string Bucket() {
    const char* bucket = std::getenv("LEXICARTA_BUCKET");
    return UrlEncode(bucket && *bucket ? bucket : "lexicarta");
  }
  int Events(const std::vector<std::string>& a) {
    std::string after = "0";
    if (a.size() >= 3 && a[1] == "--after") after = a[2];
    // Reads pages of up to 1000 events, each starting after the "last" of the one before, until a
    // page comes back empty. Events are printed one to a line, as compact JSON. A failed request
    // ends the command, but the pages already printed stay in the output.
    for (;;) {
      if (int rc = Call("GET", "/v1/events?limit=1000&after=" + after, "", "application/json", false); rc != 0) return rc;
      json page = json::parse(lastBody_);
      for (const auto& event : page["events"]) out_ << event.dump() << "\n";
      if (page["events"].empty()) return 0;
      after = std::to_string(page["last"].get<int64_t>());
    }
  }

  HttpClient& client_;
  std::string prefix_;
  std::string key_;
  std::ostream& out_;
  std::ostream& err_;
  std::string lastBody_;
};

}  // namespace

// Options for the connection must come before the command: the first other word starts it, and
// everything from there on, dashes included, belongs to Admin::Run.
int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string url, keyFile;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    if (args[i] == "--server" && i + 1 < args.size()) url = args[++i];
    else if (args[i] == "--key-file" && i + 1 < args.size()) keyFile = args[++i];
    else break;
  }
  std::vector<std::string> command(args.begin() + static_cast<long>(i), args.end());
  std::string host, prefix;
  int port = 0;
  if (url.empty() || command.empty() || !ParseHttpUrl(url, &host, &port, &prefix)) {
    err << kAdminUsage;
    return 2;
  }
  std::string key, error;
  if (!keyFile.empty()) {
    // A key file that was named but cannot be read is an error; the environment variable is not
    // tried in its place.
    if (!ReadSecretFile(keyFile, &key, &error)) {
      err << "lexicarta-server admin: " << error << "\n";
      return 2;
    }
  } else if (const char* fromEnv = std::getenv("LEXICARTA_ADMIN_KEY"); fromEnv && *fromEnv) {
    key = fromEnv;
  } else {
    err << "lexicarta-server admin: no operator key (--key-file or LEXICARTA_ADMIN_KEY)\n";
    return 2;
  }
  HttpClient client(host, port);
  return Admin(client, prefix, key, out, err).Run(command);
}

}  // namespace server
