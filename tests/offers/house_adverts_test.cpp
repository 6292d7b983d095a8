/*
 * Runs the house advert provider inside a game runtime, with a fake web that answers its requests.
 * Each provider asks the backend for its adverts when it is made, so a test sets the web's answer
 * first and then lets two frames pass for the replies. The tests read the advert's view by its
 * path in the scene. Rewards are reported from another thread, so their list is guarded by a mutex
 * and awaited by pumping the game.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "offers/house_adverts.h"
#include "platform/system_services.h"
#include "support/fake_web_requests.h"
#include "support/game_runtime.h"
#include "support/installed_facility.h"
#include "support/pump_until.h"

namespace {

using lex::HouseAdvertProvider;
using platform::HttpRequest;
using platform::HttpResponse;
using testing_support::FakeWebRequests;
using testing_support::Installed;

// The start of a PNG file: enough for its size to be read.
std::string PngHeader(unsigned width, unsigned height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // The length is given because the text starts with zero bytes, at which a plain C string would
  // end.
  bytes += std::string("\0\0\0\x0dIHDR", 8);
  // PNG stores sizes with the highest byte first: 640 is 0x280 and is written as 00 00 02 80.
  for (unsigned value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// The image address is relative, and the provider has to put the server's address before it to
// reach the second branch. Other requests, such as one for an interstitial, get a 404.
HttpResponse ServerAdverts(const HttpRequest& request) {
  if (request.url == "http://server/v1/adverts/rewarded")
    return FakeWebRequests::Status(200, R"({"id":"spring","kind":"rewarded","title":"Spring levels","text":"New",
        "clickUrl":"https://lexicarta.example/spring","seconds":3,"imageUrl":"/v1/adverts/rewarded/spring/image"})");
  if (request.url == "http://server/v1/adverts/rewarded/spring/image") return FakeWebRequests::Status(200, PngHeader(640, 480));
  return FakeWebRequests::Status(404, R"({"error":"No advert"})");
}

class HouseAdvertsTest : public ::testing::Test {
 protected:
  HouseAdvertsTest() {
    web->answer = ServerAdverts;
    platform::Links::Install(nullptr);
  }
  ~HouseAdvertsTest() override { platform::App::Install(nullptr); }

  std::unique_ptr<HouseAdvertProvider> Provider(const std::string& language = "en") {
    auto provider = std::make_unique<HouseAdvertProvider>("http://server", language);
    // The callback writes to the fixture from another thread, so it takes the lock, and the
    // provider must not outlive the fixture. Tests hold it in a local variable, which is destroyed
    // first.
    provider->onRewardedCompleted = [this](const std::string& network, const std::string& placement) {
      std::lock_guard lock(mutex);
      completions.push_back(network + "/" + placement);
      completedOnMainThread = std::this_thread::get_id() == mainThread;
    };
    game.Frames(2);  // the backend's answers arrive
    return provider;
  }
  size_t Completions() {
    std::lock_guard lock(mutex);
    return completions.size();
  }
  // A missing or hidden object reads as an empty string, so an empty result does not tell which it
  // was. A visible one must have a Text component.
  std::string Shown(const char* path) {
    engine::SceneObject* object = game.Find(std::string("HouseAdvert/") + path);
    return object && object->ActiveInHierarchy() ? object->GetComponent<engine::Text>()->text : "";
  }
  bool Visible(const char* path) {
    engine::SceneObject* object = game.Find(std::string("HouseAdvert/") + path);
    return object && object->ActiveInHierarchy();
  }
  void Pause(bool paused) { platform::App::Get().onPause.Invoke(paused); }

  testing_support::GameRuntime game;
  Installed<platform::Web, FakeWebRequests> web;
  std::thread::id mainThread = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<std::string> completions;
  // Starts true, so it can turn false only through a report that came from another thread.
  bool completedOnMainThread = true;
};

TEST_F(HouseAdvertsTest, ARewardedAdvertCountsDownThenReportsFromAnotherThread) {
  auto provider = Provider();
  ASSERT_TRUE(provider->IsRewardedReady());
  provider->ShowRewarded();
  EXPECT_FALSE(provider->IsRewardedReady());
  game.Frames(1);
  EXPECT_EQ(Shown("card/title"), "Spring levels");
  auto* picture = game.Find("HouseAdvert/card/picture")->GetComponent<engine::Image>();
  ASSERT_TRUE(picture->sprite);
  EXPECT_EQ(picture->sprite->pixelSize.x, 640);
  EXPECT_EQ(Shown("countdown/seconds"), "3");
  EXPECT_FALSE(Visible("close"));

  // The seconds are rounded up: with 0.2 left the display still says 1, and no reward is reported
  // yet.
  game.Seconds(2.8);
  EXPECT_EQ(Shown("countdown/seconds"), "1");
  EXPECT_EQ(Completions(), 0u);
  game.Seconds(0.4);
  // The countdown has ended at 3.2 seconds, but the report travels through another thread, so the
  // test waits for it instead of counting frames.
  ASSERT_TRUE(testing_support::PumpUntil(game.runtime, [&] { return Completions() == 1; }));
  EXPECT_EQ(completions[0], "house/spring");
  EXPECT_FALSE(completedOnMainThread);
  EXPECT_TRUE(Visible("close"));
  EXPECT_FALSE(Visible("countdown"));

  game.Find("HouseAdvert/card")->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(platform::Links::Get().lastOpened, "https://lexicarta.example/spring");
  game.Find("HouseAdvert/close")->GetComponent<engine::Button>()->Click();
  game.Frames(1);
  EXPECT_EQ(game.Find("HouseAdvert"), nullptr);
  // Closing makes the provider ready for another advert and does not report the reward a second
  // time.
  EXPECT_TRUE(provider->IsRewardedReady());
  EXPECT_EQ(Completions(), 1u);
}

TEST_F(HouseAdvertsTest, WithoutTheBackendTheContentAdvertsShowInTheEditionsLanguage) {
  struct Case {
    const char* name;
    HttpResponse answer;
  } cases[] = {
      {"no advert", FakeWebRequests::Status(404, R"({"error":"No advert"})")},
      {"not a creative", FakeWebRequests::Status(200, R"({"title":)")},
      {"unreachable", FakeWebRequests::NetworkError()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is replaced before the provider is made, as its requests go out then. It refers
    // to the case by reference and is used within this pass of the loop.
    web->answer = [&](const HttpRequest&) { return c.answer; };
    auto provider = Provider("he");
    ASSERT_TRUE(provider->IsInterstitialReady());
    provider->ShowInterstitial();
    game.Frames(1);
    EXPECT_EQ(Shown("card/title"), "הזמינו חברים");
    EXPECT_TRUE(game.Find("HouseAdvert/card/title")->GetComponent<engine::Text>()->isRightToLeft);
    EXPECT_TRUE(game.Find("HouseAdvert/card/picture")->GetComponent<engine::Image>()->sprite);
    EXPECT_TRUE(Visible("close"));  // an interstitial can be closed at once
    EXPECT_FALSE(Visible("countdown"));
    game.Find("HouseAdvert/card")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(platform::Links::Get().lastOpened, "");  // no link to open
    // The view is closed before the next case, so that the next pass does not find this advert on
    // the screen.
    provider->ShownView()->Close();
    game.Frames(1);
  }
  EXPECT_EQ(Completions(), 0u);
}

TEST_F(HouseAdvertsTest, WhilePausedNothingShowsAndTheCountdownStandsStill) {
  auto provider = Provider();
  Pause(true);
  provider->ShowRewarded();
  game.Frames(1);
  EXPECT_EQ(game.Find("HouseAdvert"), nullptr);

  Pause(false);
  provider->ShowRewarded();
  // After 1.5 of 3 seconds the display rounds the remaining 1.5 up to 2, and ten paused seconds
  // leave it there. The 2.2 seconds after resuming bring the total to 3.7, past the end.
  game.Seconds(1.5);
  Pause(true);
  game.Seconds(10);
  EXPECT_EQ(Shown("countdown/seconds"), "2");
  EXPECT_EQ(Completions(), 0u);
  Pause(false);
  game.Seconds(2.2);
  ASSERT_TRUE(testing_support::PumpUntil(game.runtime, [&] { return Completions() == 1; }));
}

TEST_F(HouseAdvertsTest, OnlyWebLinksOpenAndClosingEarlyPaysNothing) {
  // This creative has no text, kind or picture, and its link is not a web address. The card is
  // still shown, but a tap on it opens nothing.
  web->answer = [](const HttpRequest& request) {
    if (request.url.ends_with("/rewarded"))
      return FakeWebRequests::Status(200, R"({"id":"x","title":"T","clickUrl":"file:///etc/passwd","seconds":5})");
    return FakeWebRequests::Status(404);
  };
  auto provider = Provider();
  provider->ShowRewarded();
  game.Frames(1);
  game.Find("HouseAdvert/card")->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(platform::Links::Get().lastOpened, "");
  EXPECT_FALSE(game.Find("HouseAdvert/card/picture")->ActiveSelf());  // a creative without a picture
  provider->ShownView()->Close();
  // Six seconds exceed the creative's five, so a countdown that went on after closing would have
  // reported a reward by now.
  game.Seconds(6);
  EXPECT_EQ(Completions(), 0u);
}

}  // namespace
