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
    "the key comes from --key-file or LEXICARTA_ADMIN_KEY\n";

class Admin {
 public:
  Admin(HttpClient& client, std::string prefix, std::string key, std::ostream& out, std::ostream& err)
      : client_(client), prefix_(std::move(prefix)), key_(std::move(key)), out_(out), err_(err) {}

  // Sends one request; prints the answer body on success. Returns the exit code.
  int Call(const std::string& method, const std::string& target, const std::string& body = "",
           const std::string& contentType = "application/json", bool print = true) {
    HttpResult result = client_.Send(method, prefix_ + target, body,
                                     {{"Authorization", "Bearer " + key_}, {"Content-Type", contentType}});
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
    lastBody_ = result.body;
    return 0;
  }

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
          entries[a[i].substr(0, eq)] = a[i].substr(eq + 1);
        }
        return Call("PATCH", "/v1/config", json{{"entries", entries}}.dump());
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
      std::string base = "/v1/adverts/" + a[1] + "/" + a[2];
      int rc = SendFile("PUT", base, a[3]);
      if (rc != 0 || !need(5)) return rc;
      std::string png;
      if (!ReadWholeFile(a[4], &png)) return Missing(a[4]);
      return Call("PUT", base + "/image", png, "image/png");
    }
    if (command == "message" && need(4)) {
      json message{{"MessageId", std::atoi(a[1].c_str())}, {"Title", a[2]}, {"Desc", a[3]}, {"Show", true},
                   {"Os", ""}, {"Version", ""}};
      for (size_t i = 4; i < a.size(); ++i) {
        if (a[i] == "--os" && i + 1 < a.size()) message["Os"] = a[++i];
        else if (a[i] == "--version" && i + 1 < a.size()) message["Version"] = a[++i];
        else if (a[i] == "--hidden") message["Show"] = false;
        else return Usage();
      }
      return Call("PUT", "/Messages/" + UrlEncode(a[1]) + ".json", message.dump());
    }
    if (command == "dialog" && need(3)) return SendFile("PUT", "/CustomDialogs/" + UrlEncode(a[1]) + ".json", a[2]);
    if (command == "push" && need(3)) {
      json body{{"data", json::object()}};
      for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--all") {
          body["all"] = true;
        } else if (a[i] == "--token" && i + 1 < a.size()) {
          body["token"] = a[++i];
        } else {
          size_t eq = a[i].find('=');
          if (eq == std::string::npos) return Usage();
          body["data"][a[i].substr(0, eq)] = a[i].substr(eq + 1);
        }
      }
      return Call("POST", "/v1/push/send", body.dump());
    }
    if (command == "reports") return Call("GET", "/Reports.json?print=pretty");
    if (command == "events") return Events(a);
    if (command == "get" && need(2)) return Call("GET", DbPath(a[1]) + "?print=pretty");
    if (command == "put" && need(3)) return SendFile("PUT", DbPath(a[1]), a[2]);
    if (command == "delete" && need(2)) return Call("DELETE", DbPath(a[1]));
    return Usage();
  }

 private:
  int Usage() {
    err_ << kAdminUsage;
    return 2;
  }
  int Missing(const std::string& path) {
    err_ << "lexicarta-server admin: cannot read " << path << "\n";
    return 2;
  }
  int SendFile(const std::string& method, const std::string& target, const std::string& path) {
    std::string text;
    if (!ReadWholeFile(path, &text)) return Missing(path);
    if (json::parse(text, nullptr, false).is_discarded()) {
      err_ << "lexicarta-server admin: " << path << " is not JSON\n";
      return 2;
    }
    return Call(method, target, text);
  }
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
  std::string Bucket() {
    const char* bucket = std::getenv("LEXICARTA_BUCKET");
    return UrlEncode(bucket && *bucket ? bucket : "lexicarta");
  }
  int Events(const std::vector<std::string>& a) {
    std::string after = "0";
    if (a.size() >= 3 && a[1] == "--after") after = a[2];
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
