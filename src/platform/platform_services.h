// The desktop's own platform facilities, installed together at start-up and taken down in the
// right order at exit: web requests (first up, last down: the others post through it), the
// protected preferences store, the account session store, the device id, the connectivity
// monitor, the notification scheduler and the analytics sinks. Adverts and the notification banner are game components
// and are installed by the caller (see docs/platform-services.md).
#pragma once

#include <string>

namespace engine {
class Runtime;
}

namespace platform {

class Settings;
class FileNotificationScheduler;

struct ServiceOptions {
  std::string serverUrl;   // the backend, "http://127.0.0.1:8787"
  std::string dataFolder;  // the user's data folder
  double connectivityCheckSeconds = 10;
  double analyticsFlushSeconds = 5;
  int analyticsBatchSize = 50;

  // Reads "connectivityCheckSeconds", "analyticsFlushSeconds" and "analyticsBatchSize".
  static ServiceOptions From(const Settings& settings, std::string serverUrl, std::string dataFolder);
};

// Installs every facility above; the runtime must outlive them. Gives the notification
// scheduler, whose `onDelivered` the caller points at the in-game banner.
FileNotificationScheduler& InstallPlatformServices(engine::Runtime& runtime, const ServiceOptions& options);

// Brings back the quiet defaults: analytics first (sending what has gathered), web last.
void UninstallPlatformServices();

}  // namespace platform
