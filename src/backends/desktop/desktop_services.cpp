/*
 * Builds the desktop services in dependency order, hands them out as one struct of borrowed
 * pointers and stops their workers in a fixed order. The optional parts, the event store and the
 * exporter that reads it, stay null when they cannot be had, and later steps check for that.
 */
#include "backends/desktop/desktop_services.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "engine/install_layout.h"
#include "engine/log.h"

namespace backends::desktop {

std::filesystem::path DefaultDataDir() {
  // The XDG base directory rules say a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::filesystem::path(xdg) / "onestroke";
  // HOME must be absolute too: with XDG_DATA_HOME "data" and HOME "/home/me" the result is
  // /home/me/.local/share/onestroke.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "share" / "onestroke";
  throw std::runtime_error(
      "no data directory: neither XDG_DATA_HOME nor HOME is an absolute path; use --data-dir");
}

DesktopServices::DesktopServices(std::filesystem::path dataDir, std::filesystem::path assetsDir,
                                 engine::Dispatcher& dispatcher, DesktopServicesOptions options)
    : dataDir_(std::move(dataDir)) {
  if (!dataDir_.empty()) {
    // A directory that already exists sets no error, so later runs pass here as well.
    std::error_code error;
    std::filesystem::create_directories(dataDir_, error);
    if (error) {
      throw std::runtime_error("data directory \"" + dataDir_.string() +
                               "\" cannot be made: " + error.message());
    }
  }
  http_ = std::make_unique<LazyHttpClient>(dispatcher, options.http);
  if (!dataDir_.empty()) {
    try {
      // Opened by the store's writer: the first frame does not wait on SQLite.
      store_ = EventStore::OpenInBackground(dataDir_ / "events.db", &dispatcher);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(e.what()) + "; analytics events are not kept in this run");
    }
  }
  // Both analytics services take the raw store pointer, so they come after the attempt to open it.
  // It is null without a data directory or when opening threw.
  analytics_ = std::make_unique<DesktopAnalyticsService>(store_.get());
  second_ = std::make_unique<DesktopSecondAnalytics>(store_.get(), dispatcher, &ads_);

  DesktopRemoteConfigOptions remote;
  remote.address = options.remoteAddress;
  remote.embeddedFile = assetsDir / "remote_server.json";
  // Left empty without a data directory, which makes the remote configuration neither load nor
  // save its state.
  if (!dataDir_.empty()) remote.stateFile = dataDir_ / "remote_config.json";
  remote_ = std::make_unique<DesktopRemoteConfig>(dispatcher, http_.get(), std::move(remote));

  platform_ = std::make_unique<DesktopAnalyticsPlatform>(dispatcher, options.analyticsDependencies);

  if (options.notifications.iconDir.empty()) options.notifications.iconDir = assetsDir / "ui";
  if (options.notifications.appIcon.empty()) options.notifications.appIcon = engine::AppIconFile();
  notifications_ = std::make_unique<DesktopNotifications>(
      dispatcher, dataDir_.empty() ? std::filesystem::path() : dataDir_ / "reminders.json",
      std::move(options.notifications));

  if (!options.collectorAddress.empty()) {
    // The exporter takes the store by reference, so without one it is not created and the run goes
    // on.
    if (!store_) {
      engine::Log::Error("event export to \"" + options.collectorAddress +
                         "\" is off: there is no event store");
    } else {
      // Replaces an address the caller may have put in the exporter's own options.
      options.exporter.address = options.collectorAddress;
      exporter_ = std::make_unique<EventExporter>(*store_, std::move(options.exporter));
    }
  }
}

DesktopServices::~DesktopServices() { Shutdown(); }

void DesktopServices::Shutdown() {
  // Workers first, so nothing they run reaches a service that is already gone.
  ads_.Shutdown();
  // Only the exporter and the store are checked for null; the constructor either makes the others
  // or throws. The exporter stops while the store it uses is still running, and the store comes
  // last.
  if (exporter_) exporter_->Shutdown();
  platform_->Shutdown();  // joins the dependency check, whose continuation uses the services
  http_->Shutdown();
  notifications_->Shutdown();
  remote_->Shutdown();  // the last activated values are on disk; later ones are saved at once
  if (store_) store_->Shutdown();  // the queued events are written; later ones at once
}

void DesktopServices::SetAppPaused(bool paused) {
  if (paused && store_) store_->Flush();
}

engine::Services DesktopServices::services() {
  engine::Services s;
  // Chosen at the time of the call: a struct taken before SetAudio keeps the silent system. All
  // these pointers belong to this set and end with it, except a sound system bound from outside.
  s.audio = audio_ ? audio_ : &silentAudio_;
  s.haptics = &haptics_;
  s.device = &device_;
  s.android = &android_;
  s.urlOpener = &urlOpener_;
  s.images = &images_;
  s.notifications = notifications_.get();
  s.push = &push_;
  s.ads = &ads_;
  s.store = &appStore_;
  s.http = http_.get();
  s.remoteConfig = remote_.get();
  s.analyticsPlatform = platform_.get();
  s.analytics = analytics_.get();
  s.secondAnalytics = second_.get();
  return s;
}

}  // namespace backends::desktop
