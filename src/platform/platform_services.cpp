/*
 * Turns settings into options and puts the desktop implementations into the process-wide facility
 * slots, then empties those slots in the reverse order at exit. The services that take the runtime
 * keep working through it between the two calls.
 */
#include "platform/platform_services.h"

#include <algorithm>
#include <memory>

#include "platform/analytics_batch.h"
#include "platform/connectivity_health.h"
#include "platform/device_info_file.h"
#include "platform/notifications_file.h"
#include "platform/prefs_store_sodium.h"
#include "platform/settings.h"
#include "platform/web_requests_curl.h"

namespace platform {

ServiceOptions ServiceOptions::From(const Settings& settings, std::string serverUrl, std::string dataFolder) {
  ServiceOptions options;
  options.serverUrl = std::move(serverUrl);
  options.dataFolder = std::move(dataFolder);
  // The fallbacks repeat the defaults in ServiceOptions; change both together.
  options.connectivityCheckSeconds = settings.Int("connectivityCheckSeconds", 10);
  options.analyticsFlushSeconds = settings.Int("analyticsFlushSeconds", 5);
  options.analyticsBatchSize = settings.Int("analyticsBatchSize", 50);
  return options;
}

FileNotificationScheduler& InstallPlatformServices(engine::Runtime& runtime, const ServiceOptions& options) {
  Web::Install(std::make_unique<CurlWebRequests>());
  Prefs::Install(std::make_unique<SodiumPrefsStore>(options.dataFolder));
  // A folder of its own gives the session its own key and values files, so DeleteAll on Prefs
  // leaves it alone.
  SessionStore::Install(std::make_unique<SodiumPrefsStore>(options.dataFolder + "/session"));
  Device::Install(std::make_unique<FileDeviceInfo>(options.dataFolder));
  Connectivity::Install(
      std::make_unique<HealthConnectivityMonitor>(runtime, options.serverUrl, options.connectivityCheckSeconds));
  auto scheduler = std::make_unique<FileNotificationScheduler>(runtime, options.dataFolder);
  // Taken before the move; the object stays where it is on the heap, so the reference holds until
  // the slot is replaced or emptied.
  FileNotificationScheduler& installed = *scheduler;
  Notifications::Install(std::move(scheduler));
  BatchedAnalytics::Options analytics;
  analytics.flushSeconds = options.analyticsFlushSeconds;
  // Clamped before the cast: -5 becomes 1, where a bare cast to size_t would give a huge number.
  analytics.batchSize = static_cast<size_t>(std::max(options.analyticsBatchSize, 1));
  Analytics::Install(std::make_unique<BatchedAnalytics>(runtime, options.serverUrl, analytics));
  return installed;
}

void UninstallPlatformServices() {
  // The old implementation comes back from Install and is destroyed at once, before the next line
  // runs; a default is made only if someone calls Get later.
  Analytics::Install(nullptr);
  Notifications::Install(nullptr);
  Connectivity::Install(nullptr);
  Device::Install(nullptr);
  SessionStore::Install(nullptr);
  Prefs::Install(nullptr);
  Web::Install(nullptr);
}

}  // namespace platform
