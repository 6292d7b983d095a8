// The audit log: every change made through the console or the operator command line, newest
// first, with who made it, when, and the values before and after.
#include "server/console/console_store.h"

namespace server::console {

namespace {

constexpr int kPage = 100;

OperationResult List(ServerContext& context, const Actor&, const OperationInput& input) {
  QuerySpec spec = OrderedBy("Time", 0, kPage);
  if (input.params.contains("before")) {
    if (!input.params["before"].is_number()) throw Refusal(400, "before must be a time in milliseconds");
    spec.endAt = JsonText(input.params["before"].get<double>() - 1);
  }
  json entries = json::array();
  auto found = QueryChildren(context, kAuditPath, spec);
  for (auto it = found.rbegin(); it != found.rend(); ++it) entries.push_back(it->second);
  json next = found.size() == static_cast<size_t>(kPage) ? found.front().second.value("Time", json()) : json();
  return {200, json{{"entries", entries}, {"before", next}}};
}

}  // namespace

const OperationDef kAuditOperations[] = {{"audit.list", List}, {nullptr, nullptr}};

}  // namespace server::console
