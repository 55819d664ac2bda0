// The rules every host's remote configuration follows, whatever carries the document and
// wherever the activated values are kept: one JSON document of texts (key -> text) fetched by
// GET through an HttpClient from the configured address, or, without an address, read from the
// embedded server file. A document over the cap, nested, or holding anything but texts is
// refused as a whole, with a warning naming the source and the fault, and changes no values.
// Fetch statuses Pending, Success (a Fetch with a cache expiry reuses one that recent),
// Throttled (after a 429, for throttleSeconds: fetches then end Throttled at once) and Failure.
//
// A host keeps only its transport (the HttpClient it hands in) and its storage: it restores
// what it kept with Restore and keeps what Activate hands its `keep`.
//
// SetDefaults and the readers from any thread, Fetch and Activate on the main thread; tasks
// complete through the dispatcher, never within the call. Answers that arrive after the core
// is gone are dropped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dispatcher.h"
#include "engine/lifetime.h"
#include "engine/services/http_service.h"
#include "engine/services/remote_config_service.h"

namespace engine {

// What a fetch that did not succeed ends its task with.
struct RemoteFetchError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where the document comes from and the fetch's limits: what a host's own options hold too.
struct RemoteFetchSettings {
  std::string address;                 // empty: the embedded server file answers
  std::filesystem::path embeddedFile;  // the embedded server: a JSON object of key -> text
  double timeoutSeconds = 10;
  std::size_t maxDocumentBytes = 256 * 1024;
  double throttleSeconds = 60;
  std::function<double()> clock;  // real seconds, monotonic (a host's: empty for its own clock)
};

// The core's options: the settings (its clock required) and how it logs.
struct RemoteConfigCoreOptions : RemoteFetchSettings {
  std::string source;       // how log lines name where fetches go
  bool logFetched = false;  // an info line for each document fetched
};

class RemoteConfigCore {
 public:
  using Values = std::map<std::string, std::string>;

  // `http` may be null when no address is set; the host checks the address (CheckAddress).
  RemoteConfigCore(Dispatcher& dispatcher, HttpClient* http, RemoteConfigCoreOptions options);

  RemoteConfigCore(const RemoteConfigCore&) = delete;
  RemoteConfigCore& operator=(const RemoteConfigCore&) = delete;

  // Throws std::invalid_argument when `address` is refused (ServiceAddressRefusal); the
  // message names it as `shown`. An empty address (the embedded server) passes.
  static void CheckAddress(std::string_view address, std::string_view shown);
  // How log lines name where fetches go: the address as `shown`, or, without an address, the
  // embedded server file.
  static std::string SourceName(std::string_view address, std::string_view shown,
                                const std::filesystem::path& embeddedFile);

  // Reads a config document; throws std::runtime_error saying what is wrong with it.
  static Values ParseDocument(std::string_view text, std::size_t maxBytes);

  // The values a host kept from an earlier run become the active ones.
  void Restore(Values active);

  Task<Unit> SetDefaults(const Values& defaults);
  Task<Unit> Fetch(double cacheExpirationSeconds);
  FetchStatus LastFetchStatus() const;
  // The fetched values become the active ones; `keep` (may be empty) gets them to store before
  // the task completes. The task says whether there were any.
  Task<bool> Activate(const std::function<void(Values)>& keep);
  std::vector<std::string> Keys() const;
  Values AllValues() const;
  std::string Value(const std::string& key) const;

  const std::string& Source() const { return options_.source; }
  const RemoteConfigCoreOptions& options() const { return options_; }

 private:
  void Finish(FetchStatus outcome, std::optional<Values> values, const std::string& fault);
  void FinishHttp(const HttpResponse& response);
  void FinishEmbedded();

  Dispatcher& dispatcher_;
  HttpClient* const http_;
  const RemoteConfigCoreOptions options_;
  mutable std::mutex mutex_;
  Values defaults_, active_;
  std::optional<Values> fetched_;  // taken, not yet activated
  FetchStatus status_ = FetchStatus::Pending;
  std::optional<double> lastSuccess_, throttledUntil_;
  bool inFlight_ = false;
  TaskSource<Unit> inFlightSource_;
  Lifetime lifetime_;  // last: answers check it before they touch the rest
};

}  // namespace engine
