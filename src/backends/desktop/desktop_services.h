// The desktop back end's service set, one desktop implementation of every outside service:
// HTTP over libcurl (its module loaded at the first request, lazy_http.h), remote
// configuration, the analytics platform and both analytics services over the local event
// store, the system's link opener, the machine's device queries, the reminders (kept in the
// data directory, shown through the desktop's notification service), the store a desktop has not
// got (a review thanks the player in the window, an update check is not successful), the simulated
// ad network (backends/adsim) on a clock this set steps each frame, and stand-ins that say once
// they are not available for what a desktop lacks (push, picture downloads, haptics, the Android
// bridge; sound until a sound system is bound with SetAudio). The desktop game runs this one set;
// the desktop host binds it into its core, which advances it once per frame.
//
// Files in the data directory: events.db (the event store), remote_config.json (the last
// activated remote values), reminders.json (the reminder schedule). The embedded remote server
// is assets/remote_server.json. With no data directory (the level editor) nothing is kept: no
// event store, no remote state file, no reminder schedule.
//
// Lifetime: the workers post to the engine's dispatcher, and components call the services
// until they are destroyed. So the engine exists before this object (it takes the engine's
// dispatcher), and at exit: Shutdown, then the engine (its components) goes, then this
// object; the host core does it in that order when it owns the set. Shutdown stops the
// worker threads (the exporter, the dependency check, the HTTP worker) and waits for the
// remote state file's writer to save what is queued; no worker posts to
// the dispatcher after it returns, and every service object stays usable until the
// destructor (an HTTP request or a dependency check asked for after Shutdown never completes
// or fails at once).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "backends/adsim/simulated_ad_network.h"
#include "backends/desktop/desktop_analytics_platform.h"
#include "backends/desktop/desktop_analytics_service.h"
#include "backends/desktop/desktop_android_bridge.h"
#include "backends/desktop/desktop_device.h"
#include "backends/desktop/desktop_haptics.h"
#include "backends/desktop/desktop_image_loader.h"
#include "backends/desktop/desktop_notifications.h"
#include "backends/desktop/desktop_push_messaging.h"
#include "backends/desktop/desktop_remote_config.h"
#include "backends/desktop/desktop_second_analytics.h"
#include "backends/desktop/desktop_silent_audio.h"
#include "backends/desktop/desktop_store.h"
#include "backends/desktop/event_export.h"
#include "backends/desktop/event_store.h"
#include "backends/desktop/lazy_http.h"
#include "backends/desktop/url_opener.h"
#include "engine/dispatcher.h"
#include "engine/host_core.h"
#include "engine/services.h"

namespace backends::desktop {

// $XDG_DATA_HOME/onestroke when that is an absolute path, else ~/.local/share/onestroke.
// Throws std::runtime_error when neither XDG_DATA_HOME nor HOME is usable.
std::filesystem::path DefaultDataDir();

struct DesktopServicesOptions {
  std::string remoteAddress;     // empty: the embedded server in the assets answers
  std::string collectorAddress;  // empty: events stay local
  engine::DependencyStatus analyticsDependencies = engine::DependencyStatus::Available;
  CurlHttpOptions http;
  EventExportOptions exporter;  // its address is collectorAddress
  // Icons default to <assets>/ui, the fallback to the game's own (engine::AppIconFile).
  DesktopNotificationsOptions notifications;
};

class DesktopServices : public engine::ServiceSet {
 public:
  // Creates `dataDir` when missing; an empty `dataDir` keeps nothing. Throws std::runtime_error
  // when the data directory cannot be made, std::invalid_argument when an address is refused. An
  // event store that cannot be opened is logged as an error and the analytics services then keep
  // nothing.
  DesktopServices(std::filesystem::path dataDir, std::filesystem::path assetsDir,
                  engine::Dispatcher& dispatcher, DesktopServicesOptions options = {});
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  engine::Services services() override;
  // Once per frame, with the frame's real delta: the ad network's clock moves on. The other
  // desktop services answer through the dispatcher, which the engine drains.
  void Advance(float realDelta) override { adClock_.Advance(realDelta); }
  // The ad network's next step; everything else comes through the dispatcher, which wakes the
  // host by itself.
  double IdleSeconds() const override { return adClock_.SecondsUntilDue(); }
  void Shutdown() override;  // idempotent; the destructor runs it too
  // Going to the background writes out the analytics events still queued for the store.
  void SetAppPaused(bool paused) override;

  // The sound system the set hands out (the SDL mixer); null: the silent stand-in.
  void SetAudio(engine::AudioSystem* audio) { audio_ = audio; }

  const std::filesystem::path& dataDir() const { return dataDir_; }
  LazyHttpClient& http() { return *http_; }
  EventStore* eventStore() { return store_.get(); }
  DesktopAnalyticsPlatform& analyticsPlatform() { return *platform_; }
  DesktopAnalyticsService& analytics() { return *analytics_; }
  DesktopSecondAnalytics& secondAnalytics() { return *second_; }
  DesktopRemoteConfig& remoteConfig() { return *remote_; }
  EventExporter* exporter() { return exporter_.get(); }
  DesktopDevice& device() { return device_; }
  backends::adsim::SimulatedAdNetwork& ads() { return ads_; }
  DesktopNotifications& notifications() { return *notifications_; }
  DesktopAppStore& appStore() { return appStore_; }
  DesktopImageLoader& images() { return images_; }
  DesktopUrlOpener& urlOpener() { return urlOpener_; }

 private:
  std::filesystem::path dataDir_;
  // Declared in construction order: later members use earlier ones, and are gone first.
  engine::AudioSystem* audio_ = nullptr;
  DesktopSilentAudio silentAudio_;
  DesktopHaptics haptics_;
  DesktopDevice device_;
  DesktopAndroidBridge android_;
  DesktopUrlOpener urlOpener_;
  DesktopImageLoader images_;
  DesktopPushMessaging push_;
  backends::adsim::SteppedAdClock adClock_;
  backends::adsim::SimulatedAdNetwork ads_{adClock_};
  DesktopAppStore appStore_;
  std::unique_ptr<LazyHttpClient> http_;
  std::unique_ptr<EventStore> store_;
  std::unique_ptr<DesktopAnalyticsService> analytics_;
  std::unique_ptr<DesktopSecondAnalytics> second_;
  std::unique_ptr<DesktopRemoteConfig> remote_;
  std::unique_ptr<DesktopAnalyticsPlatform> platform_;
  std::unique_ptr<EventExporter> exporter_;
  std::unique_ptr<DesktopNotifications> notifications_;  // its worker reads the clock only
};

}  // namespace backends::desktop
