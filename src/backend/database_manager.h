// DatabaseManager: the game's one door to the hosted services. It starts them (the database,
// then the remote configuration and the push channel), holds the database root, turns records
// into JSON and back, and offers the five record operations every cloud feature is built on:
// read one record, read a list, write, remove, and read one page of an ordered list. The
// remote configuration (RemoteConfig), the push messages (PushChannel) and the credential
// every call carries (CloudSession) each live in their own module; the operations named here
// for them are their doors.
//
// Every operation first asks the connectivity monitor and gives up at once when offline
// (reads give nothing, writes false). Answers arrive as tasks whose continuations run on the
// main thread. A service error, or an answer that is not JSON or not of the record's shape,
// fails the task with a log line; nothing is retried or queued.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/database_reference.h"
#include "backend/json_form.h"
#include "backend/push_channel.h"
#include "backend/remote_config.h"
#include "engine/log.h"
#include "engine/task.h"
#include "ui/game_behaviour.h"

namespace lex {

// One page of an ordered list: the paging position reached, the page's records and, beside
// them in the same order, their keys.
template <class T>
struct EndLessObj {
  float lastSavedVal = 0;
  std::optional<std::vector<T>> list;
  std::vector<std::string> keys;
};

// The children of a database answer, in query order; the values live in `document`.
struct DatabaseAnswer {
  std::shared_ptr<JsonValue> document;
  std::vector<std::pair<std::string, const JsonValue*>> children;
};

struct DatabaseQuery {
  std::string child;
  std::string orderByChild;
  std::string equalTo;  // compared as text
  std::optional<double> startAt;
  std::optional<double> endAt;
  int limitToFirst = 0;  // 0: no limit
  int limitToLast = 0;   // 0: no limit
  bool wrapPlainChildren = false;
};

class DatabaseManager : public engine::ComponentOf<DatabaseManager, GameBehaviour>,
                        public SingleInstance<DatabaseManager> {
 public:
  std::string KindName() const override { return "DatabaseManager"; }
  void Awake() override;

  // Starts the hosted services (a step on this component).
  void InitBackend();
  // The development database when the debug switch is on, otherwise the production one.
  static std::string GetDatabaseURL();
  // The signed-in account's id, or the device id without an account.
  static std::string GetUniqueKey();

  template <class T>
  static std::string GetJSON(const T& obj) {
    return ToJsonText(obj);
  }
  template <class T>
  static std::optional<T> GetObjFromJSON(std::string_view json) {
    return FromJsonText<T>(json);
  }

  // The record of the last child of the query (see the wrapping rule in the .cpp).
  template <class T>
  static engine::Task<std::optional<T>> GetData(const DatabaseReference& dbRef, const std::string& child = "",
                                                const std::string& orderByChild = "", const std::string& equalTo = "");
  // Every child of the query as a record, in query order.
  template <class T>
  static engine::Task<std::optional<std::vector<T>>> GetListData(const DatabaseReference& dbRef,
                                                                 const std::string& child = "",
                                                                 const std::string& orderByChild = "",
                                                                 const std::string& equalTo = "");
  // Replaces the node `dbRef` / `child` with the record's JSON.
  template <class T>
  static engine::Task<bool> SetData(const DatabaseReference& dbRef, const T& dataObj, const std::string& child = "") {
    return SetRaw(dbRef, child, GetJSON(dataObj));
  }
  static engine::Task<bool> RemoveData(const DatabaseReference& dbRef, const std::string& child);
  // One page of a list ordered by the numeric child `orderChildName`, from the highest values
  // down: the first page (reset) holds the `limit` highest, each later one the `limit` below
  // the position `lastSavedVal`. The page comes in ascending order.
  template <class T>
  static engine::Task<EndLessObj<T>> GetEndless(float lastSavedVal, bool reset, const DatabaseReference& dbRef,
                                                const std::string& orderChildName, int limit = 10) {
    return ReadPage<T>(lastSavedVal, reset, dbRef, orderChildName, limit, false);
  }
  // The same paging from the lowest values up (boards where smaller is better): the first page
  // holds the `limit` lowest, each later one the `limit` above the position.
  template <class T>
  static engine::Task<EndLessObj<T>> GetEndlessFromLowest(float lastSavedVal, bool reset,
                                                          const DatabaseReference& dbRef,
                                                          const std::string& orderChildName, int limit = 10) {
    return ReadPage<T>(lastSavedVal, reset, dbRef, orderChildName, limit, true);
  }

  // Fetches and activates the remote configuration (RemoteConfig).
  void RemoteConfigFetch();
  // Nothing until a fetch has finished, and for a key without a value.
  static std::optional<std::string> GetRemoteConfigVal(RemoteConfigKeys key) { return RemoteConfig::Value(key); }

  // Push messages (PushChannel raises what they bring).
  void OnTokenReceived(const std::string& token) { PushChannel::tokenReceived.Invoke(token); }
  // `data` in its written order; handed to the main thread before it is looked at.
  void OnMessageReceived(PushChannel::MessageData data) { PushChannel::Deliver(std::move(data)); }

  static inline std::optional<DatabaseReference> reference;
  static inline bool& isRemoteConfigFetched = RemoteConfig::isFetched;
  // The services have just connected (the paths are set, the configuration is being fetched);
  // the invitation-link handler starts on it.
  static inline engine::Event<> servicesConnected;

  // The raw operations behind the templates.
  static bool IsOnline();
  static engine::Task<DatabaseAnswer> Query(const DatabaseReference& dbRef, const DatabaseQuery& query);
  static engine::Task<bool> SetRaw(const DatabaseReference& dbRef, const std::string& child, std::string json);
  // The numeric value of `key` in a child (0 when absent); nothing when it is not a number.
  static std::optional<double> OrderingValue(const JsonValue& child, const std::string& key);

  // Back to the state of a fresh process (tests).
  static void ResetForTests();

 private:
  engine::Step InitBackendIE();
  static engine::Task<bool> ServicesAvailable();
  // Every child of the query as a record (the wrapping rule applied); nothing without children.
  template <class T>
  static engine::Task<std::optional<std::vector<T>>> ReadRecords(const DatabaseReference& dbRef,
                                                                 const std::string& child,
                                                                 const std::string& orderByChild,
                                                                 const std::string& equalTo);
  template <class T>
  static engine::Task<EndLessObj<T>> ReadPage(float lastSavedVal, bool reset, const DatabaseReference& dbRef,
                                              const std::string& orderChildName, int limit, bool fromLowest);

  static inline bool pushSubscribed_ = false;
  PushChannel push_;
};

template <class T>
engine::Task<std::optional<std::vector<T>>> DatabaseManager::ReadRecords(const DatabaseReference& dbRef,
                                                                         const std::string& child,
                                                                         const std::string& orderByChild,
                                                                         const std::string& equalTo) {
  if (!IsOnline()) return engine::Task<std::optional<std::vector<T>>>::FromResult(std::nullopt);
  engine::TaskSource<std::optional<std::vector<T>>> result;
  DatabaseQuery query;
  query.child = child;
  query.orderByChild = orderByChild;
  query.equalTo = equalTo;
  query.wrapPlainChildren = true;
  Query(dbRef, query).ContinueWith([result](const engine::Task<DatabaseAnswer>& answer) mutable {
    if (!answer.IsCompletedSuccessfully()) {
      result.SetError(answer.Error());
      return;
    }
    const DatabaseAnswer found = answer.Result();
    if (found.children.empty()) {
      result.SetResult(std::nullopt);
      return;
    }
    std::vector<T> records;
    for (const auto& [key, value] : found.children) {
      std::string error;
      std::optional<T> record = FromJsonValue<T>(*value, error);
      if (!record) {
        engine::LogError("database", "child \"" + key + "\": " + error);
        result.SetError(error);
        return;
      }
      records.push_back(std::move(*record));
    }
    result.SetResult(std::move(records));
  });
  return result.GetTask();
}

template <class T>
engine::Task<std::optional<T>> DatabaseManager::GetData(const DatabaseReference& dbRef, const std::string& child,
                                                        const std::string& orderByChild, const std::string& equalTo) {
  if (!IsOnline()) return engine::Task<std::optional<T>>::FromResult(std::nullopt);
  engine::TaskSource<std::optional<T>> result;
  ReadRecords<T>(dbRef, child, orderByChild, equalTo)
      .ContinueWith([result](const engine::Task<std::optional<std::vector<T>>>& read) mutable {
        if (read.IsFaulted()) {
          result.SetError(read.Error());
          return;
        }
        std::optional<std::vector<T>> records = read.Result();
        if (!records) {
          engine::LogInfo("database", "error - no children");
          result.SetResult(std::nullopt);
          return;
        }
        result.SetResult(std::move(records->back()));
      });
  return result.GetTask();
}

template <class T>
engine::Task<std::optional<std::vector<T>>> DatabaseManager::GetListData(const DatabaseReference& dbRef,
                                                                         const std::string& child,
                                                                         const std::string& orderByChild,
                                                                         const std::string& equalTo) {
  return ReadRecords<T>(dbRef, child, orderByChild, equalTo);
}

template <class T>
engine::Task<EndLessObj<T>> DatabaseManager::ReadPage(float lastSavedVal, bool reset, const DatabaseReference& dbRef,
                                                      const std::string& orderChildName, int limit, bool fromLowest) {
  const float position = reset ? -1.0f : lastSavedVal;
  if (!IsOnline()) return engine::Task<EndLessObj<T>>::FromResult(EndLessObj<T>{});
  DatabaseQuery query;
  query.orderByChild = orderChildName;
  const bool fromPosition = position != -1;
  const int count = fromPosition ? limit + 1 : limit;  // a later page also gets the entry at the position
  (fromLowest ? query.limitToFirst : query.limitToLast) = count;
  if (fromPosition) (fromLowest ? query.startAt : query.endAt) = static_cast<double>(position);
  engine::TaskSource<EndLessObj<T>> result;
  Query(dbRef, query)
      .ContinueWith(
          [result, fromPosition, fromLowest, orderChildName, position, count](const engine::Task<DatabaseAnswer>& answer) mutable {
            if (!answer.IsCompletedSuccessfully()) {
              engine::LogError("database", "page read failed: " + answer.Error());
              result.SetResult(EndLessObj<T>{});
              return;
            }
            DatabaseAnswer found = answer.Result();
            // Entries come in ascending order. The entry at the old position was shown already
            // and goes; but the position is a single float, and when it rounded past that entry
            // the page starts with a new one, so the extra entry at the far end goes instead
            // (and only when the page is full: a short page has nothing extra).
            auto& entries = found.children;
            if (fromPosition && !entries.empty()) {
              const JsonValue& boundary = fromLowest ? *entries.front().second : *entries.back().second;
              const std::optional<double> value = OrderingValue(boundary, orderChildName);
              const bool shownBefore = value && static_cast<float>(*value) == position;
              const bool full = static_cast<int>(entries.size()) == count;
              const bool dropLowest = shownBefore == fromLowest;
              if (shownBefore || full) entries.erase(dropLowest ? entries.begin() : entries.end() - 1);
            }
            if (entries.empty()) {
              result.SetResult(EndLessObj<T>{});
              return;
            }
            EndLessObj<T> page;
            page.list.emplace();
            for (const auto& [key, value] : found.children) {
              std::string error;
              std::optional<T> record = FromJsonValue<T>(*value, error);
              if (!record) {
                engine::LogError("database", "page entry \"" + key + "\": " + error);
                result.SetResult(EndLessObj<T>{});
                return;
              }
              page.list->push_back(std::move(*record));
              page.keys.push_back(key);
            }
            const JsonValue& edge = fromLowest ? *found.children.back().second : *found.children.front().second;
            std::optional<double> reached = OrderingValue(edge, orderChildName);
            if (!reached) {
              engine::LogError("database", "page entry has no numeric \"" + orderChildName + "\"");
              result.SetResult(EndLessObj<T>{});
              return;
            }
            page.lastSavedVal = static_cast<float>(*reached);
            result.SetResult(std::move(page));
          });
  return result.GetTask();
}

}  // namespace lex
