// "check-rules FILE [--cases CASES]": an operator's rules checked before they are deployed.
// "print-default-rules [--cases] [--config FILE]": the default rules (with the bounds of a
// settings file), or their table of cases, as a file to start from.
#include <filesystem>

#include "server/app/command_line.h"
#include "server/app/whole_file.h"
#include "server/app/server_context.h"
#include "server/rules/rules_check.h"

namespace server {

namespace {

// The table written beside a rules file: rules.json -> rules.cases.json.
std::string CasesBeside(const std::string& rulesPath) {
  // Just the last extension is dropped: conf/rules.v2.json gives conf/rules.v2.cases.json, in the
  // same folder.
  std::filesystem::path path(rulesPath);
  return (path.parent_path() / (path.stem().string() + ".cases.json")).string();
}

// Status 2 means the command could not do its work, which RunCheckRules keeps apart from 1, a
// table with failed cases.
int Refuse(std::ostream& err, const std::string& message) {
  err << message << "\n";
  return 2;
}

const char* kCheckUsage = "usage: lexicarta-server check-rules FILE [--cases CASES]";

}  // namespace

int RunCheckRules(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string rulesPath, casesPath;
  for (size_t i = 0; i < args.size(); ++i) {
    // A trailing --cases with no value fails here and, because of its dashes, in the next test
    // too, so it ends in the usage text. So does a second file name.
    if (args[i] == "--cases" && i + 1 < args.size())
      casesPath = args[++i];
    else if (rulesPath.empty() && args[i].rfind("--", 0) != 0)
      rulesPath = args[i];
    else
      return Refuse(err, kCheckUsage);
  }
  if (rulesPath.empty()) return Refuse(err, kCheckUsage);
  std::string rulesText, casesText;
  if (!ReadWholeFile(rulesPath, &rulesText)) return Refuse(err, "lexicarta-server: cannot read " + rulesPath);
  bool explicitCases = !casesPath.empty();
  if (!explicitCases) casesPath = CasesBeside(rulesPath);
  // The read comes first in the condition, so the table beside the rules is tried as well; its
  // absence is fatal only when --cases named it.
  if (!ReadWholeFile(casesPath, &casesText) && explicitCases)
    return Refuse(err, "lexicarta-server: cannot read " + casesPath);
  RulesCheck check = CheckRules(rulesPath, rulesText, casesPath, casesText, err);
  if (!check.parsed) return 2;
  out << rulesPath << ": the rules parse";
  if (casesText.empty())
    out << " (no table of cases at " << casesPath << ")\n";
  else
    out << "; " << check.cases - check.failed << " of " << check.cases << " cases as expected\n";
  // With 10 cases and 2 failed the line above says "8 of 10" and the status is 1.
  return check.failed > 0 ? 1 : 0;
}

int RunPrintDefaultRules(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Settings settings;
  bool cases = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    if (args[i] == "--cases") {
      cases = true;
    } else if (args[i] == "--config" && i + 1 < args.size()) {
      // Settings are loaded over those of an earlier --config, and the file is checked even when
      // --cases makes its bounds irrelevant.
      if (!LoadSettingsFile(args[++i], &settings, &error)) return Refuse(err, "lexicarta-server: " + error);
    } else {
      return Refuse(err, "usage: lexicarta-server print-default-rules [--cases] [--config FILE]");
    }
  }
  out << (cases ? AccessRules::DefaultRulesCases() : AccessRules::DefaultRulesText(Bounds(settings)));
  return 0;
}

}  // namespace server
