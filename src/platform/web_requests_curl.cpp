/*
 * Runs requests and event streams on one worker thread that drives a libcurl multi handle. Send
 * and OpenEventStream build a Transfer on the calling thread and hand it to the Worker, whose loop
 * starts it, lets libcurl's callbacks collect its data and finishes it. A request ends by setting
 * its task's result, while a stream's events and closing are posted to the main queue. Callers
 * reach the worker through command lists guarded by a mutex. Destroying CurlWebRequests stops the
 * loop, with a limited time for open requests to finish.
 */
#include "platform/web_requests_curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "platform/event_stream_parser.h"

namespace platform {

namespace {

constexpr const char* kTag = "web";
constexpr size_t kRefusalTextBytes = 4096;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Compares the whole name without regard to case, so "Key" matches and "keyword" does not.
bool IsCredentialName(const std::string& name) {
  static const std::array<const char*, 7> names = {"auth", "token", "key", "access_token",
                                                   "id_token", "refresh_token", "password"};
  std::string lower = Lower(name);
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return lower == n; });
}

bool HasHeader(const HttpRequest& request, const std::string& name) {
  return std::any_of(request.headers.begin(), request.headers.end(),
                     [&](auto& header) { return Lower(header.first) == Lower(name); });
}

// What the owner of an event stream and the worker share.
struct StreamShared {
  // Set by whichever comes first, the owner's Close or the delivery of onClosed. Both use
  // exchange, so onClosed runs at most once and not after the owner has closed.
  std::atomic<bool> closed{false};
  std::shared_ptr<engine::MainThreadQueue> queue;
  StreamCallbacks callbacks;

  // Without a queue the work runs at once on the calling thread, which is the worker for stream
  // events.
  void Post(std::function<void()> work) {
    if (queue) queue->Post(std::move(work));
    else work();
  }
};

// One exchange with the server, carrying either an answer or a stream. libcurl keeps pointers to
// this object, its error buffer, its body and its header list, so it must stay at one address
// until its handle is out of the multi handle.
struct Transfer {
  CURL* easy = curl_easy_init();
  curl_slist* headerList = nullptr;
  HttpRequest request;
  std::string logName;  // method and redacted address
  HttpResponse response;
  char errorText[CURL_ERROR_SIZE] = {};
  size_t maxAnswerBytes = 0;
  bool tooLarge = false;
  std::optional<engine::TaskSource<HttpResponse>> answer;  // a request
  std::shared_ptr<StreamShared> stream;                    // or an event stream
  std::unique_ptr<EventStreamParser> parser;

  ~Transfer() {
    curl_slist_free_all(headerList);
    curl_easy_cleanup(easy);
  }

  long Status() const {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }
  std::string ErrorText(CURLcode code) const {
    // Checked first because libcurl itself would only report a failed write when OnBody stops the
    // transfer.
    if (tooLarge) return "answer larger than " + std::to_string(maxAnswerBytes) + " bytes";
    return errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
  }
};

// libcurl calls this once for each header line, the status line included. Lines without a colon,
// such as the blank one that ends the headers, are skipped.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    transfer.response.headers.clear();  // a new answer (after a redirect or a 100 Continue)
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    transfer.response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // The limit itself is allowed: with a limit of 1000 and 900 bytes held, a chunk of 100 is kept
  // and one of 200 ends the transfer.
  if (transfer.response.body.size() + bytes > transfer.maxAnswerBytes) {
    transfer.tooLarge = true;
    return 0;  // aborts the transfer
  }
  transfer.response.body.append(data, bytes);
  return bytes;
}

size_t OnStreamData(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // Taking fewer bytes than offered makes libcurl end the transfer, and FinishStream then sees the
  // closed flag and reports nothing to the owner.
  if (transfer.stream->closed) return 0;
  if (transfer.Status() != 200) {  // a refusal: keep the start of its text for the close report
    // With 4000 bytes held, room is 96, so a chunk of 300 adds 96. The full 300 is still returned,
    // because a smaller count would abort the transfer before its normal end.
    size_t room = kRefusalTextBytes - std::min(kRefusalTextBytes, transfer.response.body.size());
    transfer.response.body.append(data, std::min(room, bytes));
    return bytes;
  }
  transfer.parser->Feed(std::string_view(data, bytes));
  return bytes;
}

// "HTTP 401: Permission denied" from a refused stream's answer.
std::string RefusalText(long status, const std::string& body) {
  std::string reason = body;
  // Parsing without exceptions matters because the body may be plain text or cut short by the size
  // limit; it is then used as it stands.
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_object() && json.contains("error") && json["error"].is_string()) reason = json["error"];
  return "HTTP " + std::to_string(status) + (reason.empty() ? "" : ": " + reason);
}

void Configure(Transfer& transfer) {
  CURL* easy = transfer.easy;
  const HttpRequest& request = transfer.request;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  // Keeps libcurl from using signals for timeouts, which is needed in a program with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

  for (auto& [name, value] : request.headers)
    transfer.headerList = curl_slist_append(transfer.headerList, (name + ": " + value).c_str());
  // A header name with nothing after the colon removes libcurl's own Expect header, so a larger
  // POST does not wait for a 100 Continue.
  transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);

  if (request.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (request.method == "GET" && request.body.empty()) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    // The explicit size lets the body hold zero bytes. libcurl does not copy the body, so it must
    // already be in its final place in the Transfer.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    // POSTFIELDS makes the request a POST, and this changes just the verb, as for PUT, DELETE or a
    // GET that has a body.
    if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
}

}  // namespace

// Owns the multi handle and the loop that drives it. Other threads only queue commands and wake
// the loop; adding, running and removing transfers happens on the worker thread.
struct CurlWebRequests::Worker {
  explicit Worker(Options o) : options(o), multi(curl_multi_init()) {}
  ~Worker() { curl_multi_cleanup(multi); }

  void Add(std::unique_ptr<Transfer> transfer) {
    std::lock_guard lock(mutex);
    incoming.push_back(std::move(transfer));
    // Ends a poll in progress, or makes the next one return at once, so a command queued between
    // the two is not left waiting.
    curl_multi_wakeup(multi);
  }
  void CloseStream(std::shared_ptr<StreamShared> stream) {
    std::lock_guard lock(mutex);
    closing.push_back(std::move(stream));
    curl_multi_wakeup(multi);
  }
  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      stopBy = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(options.finishSecondsAtExit));
      curl_multi_wakeup(multi);
    }
    // Joined after the lock is released, since the loop needs the same mutex to see the stop and
    // to end.
    if (thread.joinable()) thread.join();
  }

  // Each pass takes queued commands, lets libcurl move data, finishes completed transfers and then
  // sleeps until there is more to do. Once the loop ends, whatever is still queued or active is
  // answered as shut down, so no task stays pending.
  void Run() {
    for (;;) {
      if (!TakeCommands()) break;
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Both values are copied first because Finish removes the handle, after which the message
        // is no longer valid.
        CURL* easy = message->easy_handle;
        CURLcode code = message->data.result;
        Finish(easy, code);
      }
      // When the last transfer ends during a stop, this goes straight to TakeCommands, which ends
      // the loop, and spares shutdown a poll of up to a second.
      if (Drained()) continue;
      // Returns early on network activity or a wakeup. The limit of 1000 ms also means that stopBy
      // is noticed about a second late at most.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    std::lock_guard lock(mutex);
    for (auto& transfer : incoming) FinishShutDown(*transfer);
    for (auto& [easy, transfer] : active) {
      curl_multi_remove_handle(multi, easy);
      FinishShutDown(*transfer);
    }
    incoming.clear();
    active.clear();
  }

  bool Drained() {
    std::lock_guard lock(mutex);
    return stopping && active.empty();
  }

  // Starts new transfers and drops closed streams; false once stopping and the open requests
  // are done or out of time.
  bool TakeCommands() {
    std::lock_guard lock(mutex);
    // New transfers are taken before closings, so a stream opened and closed between two passes is
    // found in active and removed.
    for (auto& transfer : incoming) {
      CURL* easy = transfer->easy;
      curl_multi_add_handle(multi, easy);
      active[easy] = std::move(transfer);
    }
    incoming.clear();
    for (auto& stream : closing) {
      auto it = std::find_if(active.begin(), active.end(), [&](auto& entry) { return entry.second->stream == stream; });
      // The stream had already finished by itself before its closing was taken.
      if (it == active.end()) continue;
      curl_multi_remove_handle(multi, it->first);
      engine::LogInfo(kTag, "event stream closed: " + it->second->logName);
      active.erase(it);
    }
    closing.clear();
    if (!stopping) return true;
    // Streams have no end of their own to wait for, so a stop closes them at once; requests stay
    // active until they finish or stopBy passes.
    for (auto it = active.begin(); it != active.end();) {
      if (!it->second->stream) {
        ++it;
        continue;
      }
      curl_multi_remove_handle(multi, it->first);
      FinishShutDown(*it->second);
      it = active.erase(it);
    }
    return !active.empty() && std::chrono::steady_clock::now() < stopBy;
  }

  void Finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    // The handle leaves the multi handle before the Transfer is destroyed, because the destructor
    // cleans the handle up.
    curl_multi_remove_handle(multi, easy);
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    active.erase(it);
    if (transfer->stream) FinishStream(*transfer, code);
    else FinishRequest(*transfer, code);
  }

  void FinishRequest(Transfer& transfer, CURLcode code) {
    HttpResponse& response = transfer.response;
    if (code == CURLE_OK) {
      response.status = static_cast<int>(transfer.Status());
      // Any HTTP answer counts as a completed request here, so a 404 reaches the caller with its
      // status and an empty error; only 500 and above are logged.
      if (response.status >= 500)
        engine::LogWarning(kTag, transfer.logName + " answered " + std::to_string(response.status));
    } else {
      // Drops the headers and partial body already received, so a failure has status 0 and just an
      // error. The text can still be read afterwards because ErrorText uses fields outside the
      // response.
      response = HttpResponse{};
      response.error = transfer.ErrorText(code);
      engine::LogWarning(kTag, transfer.logName + " failed: " + RedactUrl(response.error));
    }
    transfer.answer->SetResult(std::move(response));
  }

  void FinishStream(Transfer& transfer, CURLcode code) {
    if (transfer.stream->closed) {  // closed by its owner while data arrived
      engine::LogInfo(kTag, "event stream closed: " + transfer.logName);
      return;
    }
    long status = transfer.Status();
    std::string error;
    // A refusal is reported before a transfer error: 401 gives the server's reason even if the
    // connection also broke. With status 200, or none, libcurl's error is used, and a normal end
    // by the server leaves the text empty.
    if (status != 0 && status != 200) error = RefusalText(status, transfer.response.body);
    else if (code != CURLE_OK) error = transfer.ErrorText(code);
    if (error.empty()) engine::LogInfo(kTag, "event stream ended by the server: " + transfer.logName);
    else engine::LogWarning(kTag, "event stream " + transfer.logName + " closed: " + RedactUrl(error));
    auto stream = transfer.stream;
    // The flag is tested again when the work runs, as the owner may close the stream after it was
    // posted. The captured pointer keeps the callbacks alive until then.
    stream->Post([stream, error] {
      if (!stream->closed.exchange(true) && stream->callbacks.onClosed) stream->callbacks.onClosed(error);
    });
  }

  void FinishShutDown(Transfer& transfer) {
    if (transfer.answer) {
      HttpResponse response;
      response.error = "shut down";
      transfer.answer->SetResult(std::move(response));
    } else {
      auto stream = transfer.stream;
      stream->Post([stream] {
        if (!stream->closed.exchange(true) && stream->callbacks.onClosed) stream->callbacks.onClosed("shut down");
      });
    }
  }

  Options options;
  CURLM* multi;
  // Guards incoming, closing, stopping and stopBy, which callers write and the worker reads.
  std::mutex mutex;
  std::vector<std::unique_ptr<Transfer>> incoming;
  std::vector<std::shared_ptr<StreamShared>> closing;
  bool stopping = false;
  std::chrono::steady_clock::time_point stopBy;
  std::map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only
  std::thread thread;
};

namespace {

class CurlEventStream : public EventStream {
 public:
  // The weak pointer lets a stream outlive the CurlWebRequests that opened it; closing it then
  // just sets the flag.
  CurlEventStream(std::shared_ptr<StreamShared> shared, std::weak_ptr<CurlWebRequests::Worker> worker)
      : shared_(std::move(shared)), worker_(std::move(worker)) {}
  ~CurlEventStream() override { Close(); }
  void Close() override {
    // The first call does the work, so the destructor may follow an explicit Close.
    if (shared_->closed.exchange(true)) return;
    if (auto worker = worker_.lock()) worker->CloseStream(shared_);
  }

 private:
  std::shared_ptr<StreamShared> shared_;
  std::weak_ptr<CurlWebRequests::Worker> worker_;
};

std::unique_ptr<Transfer> NewTransfer(HttpRequest request, size_t maxAnswerBytes) {
  auto transfer = std::make_unique<Transfer>();
  transfer->logName = request.method + " " + RedactUrl(request.url);
  // Moved in before Configure, which gives libcurl pointers into the stored request.
  transfer->request = std::move(request);
  transfer->maxAnswerBytes = maxAnswerBytes;
  Configure(*transfer);
  return transfer;
}

}  // namespace

CurlWebRequests::CurlWebRequests() : CurlWebRequests(Options{}) {}

CurlWebRequests::CurlWebRequests(Options options) {
  static std::once_flag curlReady;
  // libcurl's global setup runs once per process, before the first handle is made.
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  worker_ = std::make_shared<Worker>(options);
  // The thread holds a plain pointer, which stays valid because the destructor joins the thread
  // before worker_ is released.
  worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
}

CurlWebRequests::~CurlWebRequests() { worker_->Stop(); }

engine::Task<HttpResponse> CurlWebRequests::Send(HttpRequest request) {
  double timeout = request.timeoutSeconds;
  auto transfer = NewTransfer(std::move(request), worker_->options.maxAnswerBytes);
  transfer->answer.emplace();
  // Taken before Add, which gives the Transfer away to the worker thread.
  engine::Task<HttpResponse> task = transfer->answer->GetTask();
  curl_easy_setopt(transfer->easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(transfer->easy, CURLOPT_ACCEPT_ENCODING, "");
  // Covers the whole request, so 1.5 becomes 1500 ms; zero or less sets no limit.
  if (timeout > 0) curl_easy_setopt(transfer->easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000));
  worker_->Add(std::move(transfer));
  return task;
}

std::unique_ptr<EventStream> CurlWebRequests::OpenEventStream(HttpRequest request, StreamCallbacks callbacks) {
  if (!HasHeader(request, "Accept")) request.headers.emplace_back("Accept", "text/event-stream");
  if (!HasHeader(request, "Cache-Control")) request.headers.emplace_back("Cache-Control", "no-cache");
  double timeout = request.timeoutSeconds;

  auto shared = std::make_shared<StreamShared>();
  // Fetched on the calling thread, since the events that need it are produced on the worker.
  shared->queue = engine::CurrentMainQueue();
  shared->callbacks = std::move(callbacks);

  auto transfer = NewTransfer(std::move(request), worker_->options.maxAnswerBytes);
  transfer->stream = shared;
  // Runs on the worker while data is fed, so the event and its data are copied into the posted
  // work, which runs later.
  transfer->parser = std::make_unique<EventStreamParser>([shared](const std::string& event, const std::string& data) {
    shared->Post([shared, event, data] {
      if (!shared->closed && shared->callbacks.onEvent) shared->callbacks.onEvent(event, data);
    });
  });
  curl_easy_setopt(transfer->easy, CURLOPT_WRITEFUNCTION, OnStreamData);
  // For a stream the timeout limits only connecting, as an open stream may last indefinitely.
  if (timeout > 0) curl_easy_setopt(transfer->easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
  // Together with the next option, ends a stream that stays below one byte per second for
  // streamSilenceSeconds, which is how a dead connection is noticed.
  curl_easy_setopt(transfer->easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(transfer->easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(worker_->options.streamSilenceSeconds));
  engine::LogInfo(kTag, "event stream opened: " + transfer->logName);
  worker_->Add(std::move(transfer));
  return std::make_unique<CurlEventStream>(shared, worker_);
}

// Hides user information before the host and the values of credential parameters, keeping the rest
// readable for logs: in "?key=abc&x=1" only abc is replaced. Text with neither comes back
// unchanged.
std::string RedactUrl(const std::string& url) {
  std::string out = url;
  if (size_t scheme = out.find("://"); scheme != std::string::npos) {
    size_t hostStart = scheme + 3;
    size_t hostEnd = std::min(out.find_first_of("/?#", hostStart), out.size());
    // Searching back from the end of the host part ignores an @ in the path or query, and takes
    // the last one if the password holds another.
    size_t at = out.rfind('@', hostEnd);
    if (at != std::string::npos && at >= hostStart) out.replace(hostStart, at - hostStart, "<redacted>");
  }
  size_t query = out.find('?');
  if (query == std::string::npos) return out;
  size_t end = std::min(out.find('#', query), out.size());
  std::string redacted = out.substr(0, query + 1);
  size_t start = query + 1;
  // With start equal to end, one more empty piece is handled, so a query ending in & keeps it;
  // start then passes end and the loop stops.
  while (start <= end) {
    size_t next = std::min(out.find('&', start), end);
    std::string pair = out.substr(start, next - start);
    size_t equals = pair.find('=');
    if (equals != std::string::npos && IsCredentialName(pair.substr(0, equals)))
      pair = pair.substr(0, equals + 1) + "<redacted>";
    redacted += pair;
    if (next < end) redacted += '&';
    start = next + 1;
  }
  return redacted + out.substr(end);
}

}  // namespace platform
