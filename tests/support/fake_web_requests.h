// A web facility double: records every request and answers it through `answer` (404 when not
// set). With `hold` set, answers wait until Release(), so a test decides when they arrive.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/web_requests.h"

namespace testing_support {

class FakeWebRequests : public platform::WebRequests {
 public:
  std::function<platform::HttpResponse(const platform::HttpRequest&)> answer;
  std::vector<platform::HttpRequest> sent;
  bool hold = false;

  engine::Task<platform::HttpResponse> Send(platform::HttpRequest request) override {
    sent.push_back(request);
    engine::TaskSource<platform::HttpResponse> source;
    if (hold) held_.emplace_back(source, std::move(request));
    else source.SetResult(Answer(request));
    return source.GetTask();
  }
  std::unique_ptr<platform::EventStream> OpenEventStream(platform::HttpRequest, platform::StreamCallbacks) override {
    return nullptr;
  }
  // Answers every held request.
  void Release() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& [source, request] : held) source.SetResult(Answer(request));
  }
  size_t HeldCount() const { return held_.size(); }

  static platform::HttpResponse Status(int status, std::string body = "") {
    platform::HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
  }
  static platform::HttpResponse NetworkError() {
    platform::HttpResponse response;
    response.error = "Couldn't connect to server";
    return response;
  }

 private:
  platform::HttpResponse Answer(const platform::HttpRequest& request) const {
    return answer ? answer(request) : Status(404, R"({"error":"Not found"})");
  }
  std::vector<std::pair<engine::TaskSource<platform::HttpResponse>, platform::HttpRequest>> held_;
};

}  // namespace testing_support
