// The cloud client against the real backend, started in-process on a loopback port and reached
// through the real web requests: a fixture for tests of the backend and of what builds on it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "backend/db_paths.h"
#include "platform/settings.h"
#include "platform/web_requests_curl.h"
#include "player/cloud_fixture.h"
#include "server/embedded_server.h"
#include "support/temp_content.h"

namespace lex {

using testing_support::Json;

class LiveServerTest : public testing_support::CloudFixture {
 protected:
  LiveServerTest() {
    std::string error;
    server = server::EmbeddedServer::Start({folder.Path() + "/server", "127.0.0.1:0", "", {}}, &error);
    if (!server) {
      ADD_FAILURE() << "the server did not start: " << error;
      return;
    }
    platform::Web::Install(std::make_unique<platform::CurlWebRequests>());
    platform::Settings::Current().Set("databaseUrl", server->BaseUrl());
    timeHandler->timeURL = server->BaseUrl() + "/app/api/time";
    DatabaseManager::reference = DatabaseReference(server->BaseUrl());
    DBPaths::InitPaths(*DatabaseManager::reference);
  }
  ~LiveServerTest() override {
    platform::Web::Install(nullptr);  // ends open transfers before the server goes
    platform::Settings::Current().Set("databaseUrl", testing_support::FakeBackend::kBaseUrl);
  }

  // Runs frames, letting the worker thread answer, until `done` holds (at most 10 s of waiting).
  void RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      game.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done()) << "no answer from the server";
  }
  template <class T>
  typename engine::Task<T>::Value Live(const engine::Task<T>& task) {
    RunUntil([&] { return task.IsCompleted(); });
    return task.Result();
  }
  platform::HttpResponse Call(const std::string& method, const std::string& path, const std::string& body = "",
                              const std::string& credential = "") {
    platform::HttpRequest request;
    request.method = method;
    request.url = server->BaseUrl() + path;
    request.body = body;
    request.headers.emplace_back("Content-Type", "application/json");
    if (!credential.empty()) request.headers.emplace_back("Authorization", "Bearer " + credential);
    return Live(platform::Web::Get().Send(request));
  }
  Json Read(const std::string& path) { return Json::parse(Call("GET", path, "", server->AdminKey()).body); }
  void Write(const std::string& path, const Json& value) {
    ASSERT_EQ(Call("PUT", path, value.dump(), server->AdminKey()).status, 200) << path;
  }

  // An anonymous account bound to `deviceId` at sign-up, as the server's rules expect.
  void SignUpAccount(const std::string& deviceId) {
    const Json answer = Json::parse(Call("POST", "/v1/accounts:signUp", Json{{"deviceId", deviceId}}.dump()).body);
    CommonData::authUser = std::make_shared<AuthAccount>(
        AuthAccount{answer["localId"].get<std::string>(), answer["idToken"].get<std::string>(), "", true});
  }
  // An anonymous account, signed in, with its player record current.
  std::shared_ptr<DBUser> SignUp(const std::string& deviceId = "d1") {
    SignUpAccount(deviceId);
    return SignIn(CommonData::authUser->uid, deviceId);
  }
  // Waits until the cloud copy of the current player shows `key` = `value`.
  void WaitForCloud(const std::string& key, const Json& value) {
    const std::string path = "/Users/" + CommonData::authUser->uid + ".json";
    RunUntil([&] {
      Json node = Read(path);
      return node.is_object() && node.contains(key) && node[key] == value;
    });
  }

  testing_support::TempContent folder;
  std::unique_ptr<server::EmbeddedServer> server;
};

}  // namespace lex
