// Operator operations: every task of the console and of `lexicarta-server admin`, as one table
// of named operations. An operation takes JSON parameters (and, for uploads, the raw bytes) and
// answers a status with a JSON body; bad input answers 400 with the reason and changes nothing.
// Changes are written in one transaction together with their audit entry (audit_log.h).
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "server/app/server_context.h"

namespace server::console {

using json = nlohmann::json;

// Who asks: the name an operator signed in with (console) or gave the command line.
struct Actor {
  std::string name;
  std::string via;  // "console" or "cli"
};

struct OperationInput {
  json params = json::object();
  std::string payload;  // the bytes of an upload
};

struct OperationResult {
  int status = 200;
  json body = json::object();
};

// Thrown by the parameter readers and the operations for input they refuse; RunOperation
// answers it as `status` with the message.
class Refusal : public std::runtime_error {
 public:
  Refusal(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

using OperationFn = OperationResult (*)(ServerContext&, const Actor&, const OperationInput&);

struct OperationDef {
  const char* name;
  OperationFn run;
};

// Runs the named operation; 404 for an unknown name.
OperationResult RunOperation(ServerContext& context, const Actor& actor, const std::string& name,
                             const OperationInput& input);

// Parameter readers: throw Refusal(400) naming the parameter when it is missing or malformed.
std::string TextParam(const json& params, const char* name, size_t maxBytes, bool required = true);
int64_t WholeParam(const json& params, const char* name, int64_t low, int64_t high);
bool FlagParam(const json& params, const char* name, bool fallback);
// A database key (user id, link code, message id): non-empty, without / . $ # [ ].
std::string KeyParam(const json& params, const char* name);

// The operation groups (one file each).
extern const OperationDef kPlayerOperations[];
extern const OperationDef kTuningOperations[];
extern const OperationDef kReportOperations[];
extern const OperationDef kMessageOperations[];
extern const OperationDef kRewardLinkOperations[];
extern const OperationDef kContentOperations[];
extern const OperationDef kStatsOperations[];
extern const OperationDef kAuditOperations[];

}  // namespace server::console
