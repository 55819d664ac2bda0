// The desktop back end's service set: the real implementations where they exist (HTTP over
// libcurl, remote configuration, the analytics platform and both analytics services over the
// local event store) and the headless ones for the rest, which it owns and advances.
//
// Files in the data directory: events.db (the event store), remote_config.json (the last
// activated remote values), reminders.json (the reminder schedule). The embedded remote server is assets/remote_server.json.
//
// Lifetime: the workers post to the engine's dispatcher, and components call the services
// until they are destroyed. So the engine exists before this object (it takes the engine's
// dispatcher), and at exit: Shutdown, then the engine (its components) goes, then this
// object. Shutdown stops the worker threads
// (the exporter, the dependency check, the HTTP worker); no worker posts to the dispatcher
// after it returns, and every service object stays usable until the destructor (an HTTP
// request or a dependency check asked for after Shutdown never completes or fails at once).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "backends/desktop/curl_http.h"
#include "backends/desktop/desktop_analytics.h"
#include "backends/desktop/desktop_device.h"
#include "backends/desktop/desktop_notifications.h"
#include "backends/desktop/desktop_remote_config.h"
#include "backends/desktop/desktop_store.h"
#include "backends/desktop/event_export.h"
#include "backends/desktop/event_store.h"
#include "engine/dispatcher.h"
#include "backends/headless/services.h"
#include "engine/services.h"

namespace engine {

// $XDG_DATA_HOME/onestroke when that is an absolute path, else ~/.local/share/onestroke.
// Throws std::runtime_error when neither XDG_DATA_HOME nor HOME is usable.
std::filesystem::path DefaultDataDir();

struct DesktopServicesOptions {
  std::string remoteAddress;     // empty: the embedded server in the assets answers
  std::string collectorAddress;  // empty: events stay local
  DependencyStatus analyticsDependencies = DependencyStatus::Available;
  CurlHttpOptions http;
  EventExportOptions exporter;  // its address is collectorAddress
  DesktopNotificationsOptions notifications;  // icons default to <assets>/ui
};

class DesktopServices {
 public:
  // Creates `dataDir` when missing. Throws std::runtime_error when the data directory cannot
  // be made, std::invalid_argument when an address is refused. An event store that cannot be
  // opened is logged as an error and the analytics services then keep nothing.
  DesktopServices(std::filesystem::path dataDir, std::filesystem::path assetsDir,
                  Dispatcher& dispatcher, DesktopServicesOptions options = {});
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  Services services();
  // Once per frame, with the frame's real delta: the headless services' answers fall due.
  void Advance(float realDelta);
  void Shutdown();  // idempotent; the destructor runs it too

  const std::filesystem::path& dataDir() const { return dataDir_; }
  HeadlessServices& headless() { return headless_; }
  CurlHttpClient& http() { return *http_; }
  EventStore* eventStore() { return store_.get(); }
  DesktopAnalyticsPlatform& analyticsPlatform() { return *platform_; }
  DesktopAnalyticsService& analytics() { return *analytics_; }
  DesktopSecondAnalytics& secondAnalytics() { return *second_; }
  DesktopRemoteConfig& remoteConfig() { return *remote_; }
  EventExporter* exporter() { return exporter_.get(); }
  DesktopNotifications& notifications() { return *notifications_; }
  DesktopAppStore& store() { return appStore_; }

 private:
  std::filesystem::path dataDir_;
  // Declared in construction order: later members use earlier ones, and are gone first.
  HeadlessServices headless_;
  std::unique_ptr<CurlHttpClient> http_;
  std::unique_ptr<EventStore> store_;
  std::unique_ptr<DesktopAnalyticsService> analytics_;
  std::unique_ptr<DesktopSecondAnalytics> second_;
  std::unique_ptr<DesktopRemoteConfig> remote_;
  std::unique_ptr<DesktopAnalyticsPlatform> platform_;
  std::unique_ptr<EventExporter> exporter_;
  DesktopDevice device_;
  DesktopAppStore appStore_;
  std::unique_ptr<DesktopNotifications> notifications_;
};

}  // namespace engine
