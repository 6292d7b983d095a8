/*
 * Reads the JSON settings file into a Settings object and refuses anything it does not know.
 * LoadSettingsFile passes each member to ApplySetting, which finds the name in one of three tables
 * and checks type and range before writing through a member pointer or setter. CheckSettings then
 * tests the rules that go beyond one number's range. StoreSpec and SigningKeyPath work out
 * defaults from the data folder when asked.
 */
#include "server/app/settings.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "server/db/bounded_json.h"

namespace server {

namespace {

using json = nlohmann::json;

// Pairs a name in the file with the Settings member it fills, so a new text setting needs only a
// row in the table below.
struct TextField {
  const char* name;
  std::string Settings::*target;
};

const TextField kTextFields[] = {
    {"listen", &Settings::listen},         {"store", &Settings::store},
    {"dataDir", &Settings::dataDir},       {"adminKeyFile", &Settings::adminKeyFile},
    {"signingKeyFile", &Settings::signingKeyFile}, {"webApiKey", &Settings::webApiKey},
    {"linkDomain", &Settings::linkDomain}, {"linkScheme", &Settings::linkScheme},
    {"bucket", &Settings::bucket},         {"rulesFile", &Settings::rulesFile},
    {"seedDir", &Settings::seedDir},       {"sqliteSync", &Settings::sqliteSync},
};

// The sign-in providers' addresses, which tests point at a local stand-in.
struct ProviderField {
  const char* name;
  std::string IdentityProviders::*target;
};

// A table of its own, because these members belong to IdentityProviders, held in
// settings.providers, and need another pointer type.
const ProviderField kProviderFields[] = {
    {"facebookGraphUrl", &IdentityProviders::facebookGraphUrl},
    {"appleAuthorizeUrl", &IdentityProviders::appleAuthorizeUrl},
    {"appleKeysUrl", &IdentityProviders::appleKeysUrl},
    {"appleIssuer", &IdentityProviders::appleIssuer},
    {"appleClientId", &IdentityProviders::appleClientId},
    {"publicUrl", &IdentityProviders::publicUrl},
};

// A whole-number setting with its allowed range, written through a setter so fields of
// different integer types share one table.
struct NumberField {
  const char* name;
  long long low, high;
  void (*set)(Settings&, long long);
};

// The field's own name becomes the name in the file, so renaming a field renames its setting. The
// cast checks nothing: the high bound of a row must fit the field's type.
#define LEXICARTA_NUMBER(field, low, high) \
  {#field, low, high, [](Settings& s, long long v) { s.field = static_cast<decltype(s.field)>(v); }}

// Both bounds are allowed values. The top of tokenSeconds, 86400 * 30, is 2592000 seconds or 30
// days.
const NumberField kNumberFields[] = {
    LEXICARTA_NUMBER(maxBodyBytes, 1024, 1LL << 30),
    LEXICARTA_NUMBER(tokenSeconds, 1, 86400 * 30),
    LEXICARTA_NUMBER(workers, 1, 256),
    LEXICARTA_NUMBER(keepAliveSeconds, 1, 3600),
    LEXICARTA_NUMBER(maxConnections, 16, 1000000),
    LEXICARTA_NUMBER(maxConnectionsPerAddress, 0, 1000000),
    LEXICARTA_NUMBER(requestsPerSecondPerAddress, 0, 1000000),
    LEXICARTA_NUMBER(requestBurstPerAddress, 1, 1000000),
    LEXICARTA_NUMBER(bodyBudgetBytes, 1024, 1LL << 36),
    LEXICARTA_NUMBER(headTimeoutSeconds, 1, 3600),
    LEXICARTA_NUMBER(idleTimeoutSeconds, 1, 86400),
    LEXICARTA_NUMBER(minBodyBytesPerSecond, 0, 1LL << 30),
    LEXICARTA_NUMBER(maxCoins, 0, 1LL << 52),
    LEXICARTA_NUMBER(maxLevel, 1, 100000000),
    LEXICARTA_NUMBER(maxNameLength, 1, 4096),
    LEXICARTA_NUMBER(accountQuotaBytes, 1024, 1LL << 36),
    LEXICARTA_NUMBER(refreshTokenDays, 1, 3650),
};

#undef LEXICARTA_NUMBER

// Applies one member of the settings file; false with *error when it is unknown or wrong.
bool ApplySetting(const std::string& key, const json& value, Settings* settings, std::string* error) {
  for (const auto& field : kTextFields) {
    if (key != field.name) continue;
    if (!value.is_string()) {
      *error = "setting " + key + " must be text";
      return false;
    }
    settings->*field.target = value.get<std::string>();
    return true;
  }
  for (const auto& field : kProviderFields) {
    if (key != field.name) continue;
    if (!value.is_string()) {
      *error = "setting " + key + " must be text";
      return false;
    }
    settings->providers.*field.target = value.get<std::string>();
    return true;
  }
  for (const auto& field : kNumberFields) {
    if (key != field.name) continue;
    // 5.0 and "5" are refused, as is 257 for workers, while 256 passes. The range is tested on the
    // long long, before the setter narrows it.
    if (!value.is_number_integer() || value.get<long long>() < field.low || value.get<long long>() > field.high) {
      *error = "setting " + key + " must be a whole number from " + std::to_string(field.low) + " to " +
               std::to_string(field.high);
      return false;
    }
    field.set(*settings, value.get<long long>());
    return true;
  }
  if (key == "trustedProxies") {
    // A list in the file replaces the earlier one instead of adding to it.
    settings->trustedProxies.clear();
    // A value that is not a list is swapped for a list holding one null, which fails the text test
    // and gives the same error. An empty list is accepted.
    for (const auto& item : value.is_array() ? value : json::array({nullptr})) {
      if (!item.is_string()) {
        *error = "setting trustedProxies must be a list of addresses";
        return false;
      }
      settings->trustedProxies.push_back(item.get<std::string>());
    }
    return true;
  }
  *error = "unknown setting " + key;
  // A misspelled name thus stops the load instead of leaving a default quietly in force.
  return false;
}

// Called once all members are applied, since a comparison of two settings needs both final values.
bool CheckSettings(const Settings& settings, std::string* error) {
  if (settings.sqliteSync != "normal" && settings.sqliteSync != "full") {
    *error = "setting sqliteSync must be \"normal\" or \"full\"";
    return false;
  }
  if (settings.linkScheme != "https" && settings.linkScheme != "http") {
    *error = "setting linkScheme must be \"https\" or \"http\"";
    return false;
  }
  // Each may be in its own range and still clash: a budget of 1024 with maxBodyBytes at 2048 is
  // refused, as one largest body would exceed the whole budget.
  if (settings.bodyBudgetBytes < settings.maxBodyBytes) {
    *error = "setting bodyBudgetBytes must be at least maxBodyBytes";
    return false;
  }
  return true;
}

}  // namespace

// Worked out at each call, so a dataDir changed after loading counts: "data" gives
// "sqlite:data/lexicarta.sqlite".
std::string Settings::StoreSpec() const {
  return store.empty() ? "sqlite:" + dataDir + "/lexicarta.sqlite" : store;
}

std::string Settings::SigningKeyPath() const {
  return signingKeyFile.empty() ? dataDir + "/signing.key" : signingKeyFile;
}

// Members missing from the file keep the value already in settings. On failure the members applied
// so far stay changed, so the caller should drop the object.
bool LoadSettingsFile(const std::string& path, Settings* settings, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read settings file " + path;
    return false;
  }
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  json doc;
  if (ParseBoundedJson(text, 8, &doc) != JsonProblem::kNone || !doc.is_object()) {
    *error = "settings file " + path + " is not a JSON object";
    return false;
  }
  for (const auto& [key, value] : doc.items()) {
    if (!ApplySetting(key, value, settings, error)) {
      *error += " in " + path;
      return false;
    }
  }
  return CheckSettings(*settings, error);
}

}  // namespace server
