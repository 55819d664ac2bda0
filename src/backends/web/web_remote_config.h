// Remote configuration in the browser, as on the desktop (docs/engine.md, "Remote configuration
// on the desktop"): one JSON document of texts (key -> text) fetched by GET from the configured
// address through the page's HTTP client (web_http.h: the address policy, cors mode, a time
// limit and a byte cap), or, without an address, read from the bundle's assets/remote_server.json
// (the embedded server). A document over the cap, nested, or holding anything but texts is
// refused as a whole, with a warning naming the address and the fault, and changes no values.
// Fetch statuses Pending, Success (a Fetch with a cache expiry reuses one that recent), Throttled
// (after a 429, for throttleSeconds: fetches then end Throttled at once) and Failure.
//
// The activated values are kept in localStorage ("onestroke.remote", one JSON object) and read
// back at the next visit, so a visit without network uses them. A write the storage refuses is
// logged as an error naming the key; the values stay active for the visit. A stored value that
// cannot be read is reported, kept aside under "onestroke.remote.damaged" and the visit starts
// from the defaults.
//
// The statuses, the cache expiry and the record checks are the shared core's
// (engine/remote_config_core.h); this host keeps the transport and localStorage.
//
// One thread: every call on the page's thread; tasks complete through the dispatcher, never
// within the call. Answers that arrive after the service is gone are dropped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/dispatcher.h"
#include "engine/remote_config_core.h"
#include "engine/services/http_service.h"
#include "engine/services/remote_config_service.h"

namespace backends::web {

using RemoteFetchError = engine::RemoteFetchError;

// The fetch's settings (an empty clock: the page's clock) and where the values are kept.
struct WebRemoteConfigOptions : engine::RemoteFetchSettings {
  std::string storageKey = "onestroke.remote";  // empty: nothing is kept between visits
};

class WebRemoteConfig : public engine::RemoteConfigService {
 public:
  // Throws std::invalid_argument when the address is refused (engine::ServiceAddressRefusal).
  // `http` may be null when no address is set.
  WebRemoteConfig(engine::Dispatcher& dispatcher, engine::HttpClient* http,
                  WebRemoteConfigOptions options);

  engine::Task<engine::Unit> SetDefaults(
      const std::map<std::string, std::string>& defaults) override;
  engine::Task<engine::Unit> Fetch(double cacheExpirationSeconds) override;
  engine::FetchStatus LastFetchStatus() const override { return core_.LastFetchStatus(); }
  engine::Task<bool> Activate() override;
  std::vector<std::string> Keys() const override;
  std::map<std::string, std::string> AllValues() const override;
  std::string Value(const std::string& key) const override;

  // Where fetches go, for log lines: the address, or the embedded file.
  std::string Source() const;

  // Reads a config document; throws std::runtime_error saying what is wrong with it.
  static std::map<std::string, std::string> ParseDocument(std::string_view text,
                                                          std::size_t maxBytes);

 private:
  using Values = std::map<std::string, std::string>;
  void LoadStored();
  void Save(const Values& values) const;

  const WebRemoteConfigOptions options_;
  engine::RemoteConfigCore core_;
};

}  // namespace backends::web
