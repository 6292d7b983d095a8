/*
 * Checks that installing the platform services puts the real implementations behind the shared
 * accessors, and that uninstalling brings back the defaults. One loopback server answers both the
 * health check and the analytics intake, so the services run together as they would in the game.
 */
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/analytics_batch.h"
#include "platform/connectivity_health.h"
#include "platform/device_info_file.h"
#include "platform/notifications_file.h"
#include "platform/platform_services.h"
#include "platform/prefs_store_sodium.h"
#include "platform/settings.h"
#include "platform/web_requests_curl.h"
#include "support/loopback_http_server.h"
#include "support/pump_until.h"
#include "support/temp_content.h"

namespace {

TEST(PlatformServices, InstallTheRealFacilitiesAndBringBackTheDefaults) {
  engine::Runtime runtime;
  testing_support::TempContent data;
  testing_support::LoopbackHttpServer server([](const testing_support::LoopbackRequest&,
                                                testing_support::LoopbackReply& reply) { reply.body = "{}"; });
  platform::Settings settings;
  settings.Set("connectivityCheckSeconds", "2");
  auto options = platform::ServiceOptions::From(settings, server.Url(), data.Path());
  EXPECT_EQ(options.connectivityCheckSeconds, 2);
  // Not set above, so this is the default, while connectivityCheckSeconds was given as text and
  // has become a number.
  EXPECT_EQ(options.analyticsBatchSize, 50);

  platform::InstallPlatformServices(runtime, options);
  // Get returns the facility's interface, so the cast is what tells which implementation is behind
  // it; null means it is another one.
  EXPECT_NE(dynamic_cast<platform::CurlWebRequests*>(&platform::Web::Get()), nullptr);
  EXPECT_NE(dynamic_cast<platform::SodiumPrefsStore*>(&platform::Prefs::Get()), nullptr);
  EXPECT_NE(dynamic_cast<platform::FileDeviceInfo*>(&platform::Device::Get()), nullptr);
  EXPECT_NE(dynamic_cast<platform::BatchedAnalytics*>(&platform::Analytics::Get()), nullptr);
  EXPECT_NE(dynamic_cast<platform::FileNotificationScheduler*>(&platform::Notifications::Get()), nullptr);
  EXPECT_TRUE(platform::Prefs::Get().Write("User", "{}"));
  EXPECT_EQ(platform::Device::Get().DeviceId().size(), 32u);
  ASSERT_TRUE(testing_support::PumpUntil(runtime, [] { return platform::Connectivity::Get().IsConnected(); }));
  // One event is far below the batch size of 50, so it can still be waiting when the services are
  // taken down.
  platform::Analytics::Get().SetCurrentScreen("Maps", "Maps");

  platform::UninstallPlatformServices();
  EXPECT_NE(dynamic_cast<platform::OfflineConnectivity*>(&platform::Connectivity::Get()), nullptr);
  EXPECT_NE(dynamic_cast<platform::MemoryPrefsStore*>(&platform::Prefs::Get()), nullptr);
  // Sending this needs the web facility, so the analytics have to be flushed while requests can
  // still go out. Changing the order of uninstalling can lose the last batch.
  EXPECT_EQ(server.Requests().back().target, "/v1/events");  // what had gathered went out at exit
}

}  // namespace
