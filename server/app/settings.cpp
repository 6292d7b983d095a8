#include "server/app/settings.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace server {

std::string Settings::StoreSpec() const {
  return store.empty() ? "sqlite:" + dataDir + "/lexicarta.sqlite" : store;
}

std::string Settings::SigningKeyPath() const {
  return signingKeyFile.empty() ? dataDir + "/signing.key" : signingKeyFile;
}

bool LoadSettingsFile(const std::string& path, Settings* settings, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read settings file " + path;
    return false;
  }
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    *error = "settings file " + path + " is not a JSON object";
    return false;
  }
  struct TextField {
    const char* name;
    std::string* target;
  };
  TextField texts[] = {{"listen", &settings->listen},         {"store", &settings->store},
                       {"dataDir", &settings->dataDir},       {"adminKeyFile", &settings->adminKeyFile},
                       {"signingKeyFile", &settings->signingKeyFile}, {"webApiKey", &settings->webApiKey},
                       {"linkDomain", &settings->linkDomain}, {"linkScheme", &settings->linkScheme},
                       {"bucket", &settings->bucket},         {"rulesFile", &settings->rulesFile},
                       {"seedDir", &settings->seedDir},       {"sqliteSync", &settings->sqliteSync},
                       {"facebookGraphUrl", &settings->providers.facebookGraphUrl},
                       {"appleAuthorizeUrl", &settings->providers.appleAuthorizeUrl},
                       {"appleKeysUrl", &settings->providers.appleKeysUrl},
                       {"appleIssuer", &settings->providers.appleIssuer},
                       {"appleClientId", &settings->providers.appleClientId},
                       {"publicUrl", &settings->providers.publicUrl}};
  for (const auto& item : doc.items()) {
    const std::string& key = item.key();
    const auto& value = item.value();
    bool known = false;
    for (auto& field : texts) {
      if (key != field.name) continue;
      known = true;
      if (!value.is_string()) {
        *error = "setting " + key + " must be text";
        return false;
      }
      *field.target = value.get<std::string>();
    }
    auto number = [&](auto* target, long long low, long long high) {
      known = true;
      if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high) {
        *error = "setting " + key + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
      }
      *target = static_cast<std::remove_pointer_t<decltype(target)>>(value.get<long long>());
      return true;
    };
    if (key == "maxBodyBytes" && !number(&settings->maxBodyBytes, 1024, 1LL << 30)) return false;
    if (key == "tokenSeconds" && !number(&settings->tokenSeconds, 1, 86400 * 30)) return false;
    if (key == "workers" && !number(&settings->workers, 1, 256)) return false;
    if (key == "keepAliveSeconds" && !number(&settings->keepAliveSeconds, 1, 3600)) return false;
    if (!known) {
      *error = "unknown setting " + key + " in " + path;
      return false;
    }
  }
  if (settings->sqliteSync != "normal" && settings->sqliteSync != "full") {
    *error = "setting sqliteSync must be \"normal\" or \"full\"";
    return false;
  }
  if (settings->linkScheme != "https" && settings->linkScheme != "http") {
    *error = "setting linkScheme must be \"https\" or \"http\"";
    return false;
  }
  return true;
}

}  // namespace server
