// The reports inbox: players' reports newest first with their status (new, read, done), and
// replies that reach the player as an in-game message under "UserMessages/<uid>".
#include "server/auth/token_service.h"
#include "server/console/console_store.h"

namespace server::console {

namespace {

// Reports read for one page, before the status filter is applied.
constexpr int kPage = 50;

// A status belongs to the report it was set on; a newer report from the player is new again.
std::string StatusOf(const json& report, const json& status) {
  // The status node keeps the Time of the report it was set for. If that is 1000 and the player's
  // report now has Time 2000, the stored "done" no longer counts. A player without a status node
  // also gets "new".
  if (!status.is_object() || status.value("Time", json()) != report.value("Time", json())) return "new";
  return status.value("Status", "new");
}

json Row(const std::string& userId, const json& report, const json& status) {
  json user = report.value("DBUser", json::object());
  // value() throws on anything that is not an object, so a DBUser of another kind is replaced with
  // an empty one and its fields come out as null.
  if (!user.is_object()) user = json::object();
  return json{{"userId", userId},
              {"Time", report.value("Time", json())},
              {"Desc", report.value("Desc", json())},
              {"ApplicationVersion", report.value("ApplicationVersion", json())},
              {"OS", report.value("OS", json())},
              {"DeviceModel", report.value("DeviceModel", json())},
              {"Username", user.value("Username", json())},
              {"CurrentLevel", user.value("CurrentLevel", json())},
              {"status", StatusOf(report, status)},
              {"reply", status.is_object() ? status.value("Reply", json()) : json()}};
}

OperationResult List(ServerContext& context, const Actor&, const OperationInput& input) {
  QuerySpec spec = OrderedBy("Time", 0, kPage);
  if (input.params.contains("before")) {
    if (!input.params["before"].is_number()) throw Refusal(400, "before must be a time in milliseconds");
    // One millisecond less keeps the last report of the previous page from being listed again.
    spec.endAt = JsonText(input.params["before"].get<double>() - 1);
  }
  std::string only = TextParam(input.params, "status", 10, false);
  json rows = json::array();
  StoreReader reader(*context.store);
  auto found = QueryChildren(context, "Reports", spec);
  // The query gives the reports in rising order of Time, so walking backwards puts the newest
  // first.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    json row = Row(it->first, it->second, reader.ValueAt({"ReportStatus", it->first}));
    // The filter works on the computed status, which is not stored in the report, so it can only
    // run after the page is read. A filtered page may hold fewer rows than kPage, or none, while
    // older pages still follow.
    if (only.empty() || row["status"] == only) rows.push_back(std::move(row));
  }
  // The next page starts from the oldest report read, taken from `found` and not from `rows`, so
  // filtered reports do not break the paging. A page that is not full is the last one, and
  // "before" is then null.
  json next = found.size() == static_cast<size_t>(kPage) ? found.front().second.value("Time", json()) : json();
  return {200, json{{"reports", rows}, {"before", next}}};
}

json ReportOf(DataReader& current, const std::string& userId) {
  json report = current.ValueAt({"Reports", userId});
  if (!report.is_object()) throw Refusal(404, "No report from user id " + userId);
  return report;
}

OperationResult SetStatus(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string userId = KeyParam(input.params, "userId");
  std::string status = TextParam(input.params, "status", 10);
  if (status != "new" && status != "read" && status != "done") throw Refusal(400, "status must be new, read or done");
  WriteAudited(context, actor, [&](DataReader& current, std::vector<WriteOp>& ops) {
    json report = ReportOf(current, userId);
    json old = current.ValueAt({"ReportStatus", userId});
    // Starts from the old node so that a Reply and its RepliedAt survive a change of status.
    json next = old.is_object() ? old : json::object();
    // Ties the status to the present report; StatusOf would answer "new" without a matching Time.
    next["Time"] = report["Time"];
    next["Status"] = status;
    ops.push_back(WriteOp{{"ReportStatus", userId}, next});
    // The old status goes through StatusOf, so the audit entry shows what the inbox showed, not a
    // status left from an earlier report.
    return AuditNote{"reports.status", "Reports/" + userId, json{{"status", StatusOf(report, old)}}, json{{"status", status}}, ""};
  });
  return {200, json{{"userId", userId}, {"status", status}}};
}

OperationResult Reply(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string userId = KeyParam(input.params, "userId");
  std::string title = TextParam(input.params, "title", 200);
  std::string text = TextParam(input.params, "text", 2000);
  // Assigned inside the callback and needed afterwards for the answer.
  int64_t messageId = 0;
  WriteAudited(context, actor, [&](DataReader& current, std::vector<WriteOp>& ops) {
    json report = ReportOf(current, userId);
    json counter = current.ValueAt({"ConsoleState", "NextReplyId"});
    // The first reply takes kFirstReplyMessageId, as no counter exists yet. Reading the counter
    // and writing it back plus one belong to the same write, so two replies do not get the same
    // id.
    messageId = counter.is_number_integer() ? counter.get<int64_t>() : kFirstReplyMessageId;
    // Has the same fields as a message made by MessagePut; empty Os and Version stand for no value
    // there too.
    json message{{"MessageId", messageId}, {"Title", title}, {"Desc", text}, {"Show", true}, {"Os", ""}, {"Version", ""}};
    ops.push_back(WriteOp{{"UserMessages", userId, std::to_string(messageId)}, message});
    ops.push_back(WriteOp{{"ConsoleState", "NextReplyId"}, messageId + 1});
    // Replaces the whole status node: a reply closes the report as "done", and an earlier reply
    // text is overwritten here, though its message stays under UserMessages.
    ops.push_back(WriteOp{{"ReportStatus", userId},
                          json{{"Time", report["Time"]}, {"Status", "done"}, {"Reply", text}, {"RepliedAt", NowMillis()}}});
    return AuditNote{"reports.reply", "UserMessages/" + userId + "/" + std::to_string(messageId), nullptr, message, ""};
  });
  return {200, json{{"userId", userId}, {"messageId", messageId}, {"status", "done"}}};
}

}  // namespace

const OperationDef kReportOperations[] = {
    {"reports.list", List}, {"reports.setStatus", SetStatus}, {"reports.reply", Reply}, {nullptr, nullptr}};

}  // namespace server::console
