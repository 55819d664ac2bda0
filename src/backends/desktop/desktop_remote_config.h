// Remote configuration on the desktop.
//
// The server answers a GET of the configured address with one JSON document: an object whose
// every value is a text (key -> value). Without an address, a file in the assets (the embedded
// server, assets/remote_server.json) answers instead, so the game is fully configured offline.
// A document over the size cap, nested, or holding anything but texts is refused as a whole,
// with a warning naming the address and the fault.
//
// Fetch statuses:
//   Pending    while a fetch is in flight (a second Fetch meanwhile joins it);
//   Success    the document was taken; a Fetch with cacheExpiry > 0 that comes less than
//              cacheExpiry seconds after the last successful one reuses it without asking;
//   Throttled  the server answered 429; fetches in the following throttle window (60 s) end
//              Throttled at once, without asking it again;
//   Failure    anything else (no connection, timeout, HTTP error, unusable document).
// A fetch that did not succeed leaves the fetched and the active values as they were.
//
// Activate makes the fetched values active at once and queues them for the state file
// (remote_config.json in the data directory). The saves run in order on a writer thread of
// this object's, so the frame never waits on the disk; each is atomic: a temporary file,
// fsync, rename, fsync of the directory. When several are queued only the newest is written
// (the older ones would be replaced at once). A save that fails is logged as an error naming
// the file; the values stay active for the run. Flush waits for the queued saves; the
// destructor writes out what is queued before it joins the writer, so the last activated
// values are on disk when the game ends normally. At construction the last activated values
// are read back (on the constructing thread, before the first frame), so a run without
// network uses them. A state file that cannot be read is reported with a warning naming it,
// kept as remote_config.json.bad, and the run starts from the defaults.
//
// Threading: SetDefaults from any thread; everything else on the main thread. Tasks complete
// on the main thread, through the dispatcher (never within the call). The dispatcher and the
// HTTP client must outlive this object; answers arriving after it is gone are dropped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/dispatcher.h"
#include "engine/services/http_service.h"
#include "engine/services/remote_config_service.h"

namespace engine {

struct RemoteFetchError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DesktopRemoteConfigOptions {
  std::string address;                 // empty: the embedded server file answers
  std::filesystem::path embeddedFile;  // the embedded server: a JSON object of key -> text
  std::filesystem::path stateFile;     // where activated values persist
  double timeoutSeconds = 10;
  std::size_t maxDocumentBytes = 256 * 1024;
  double throttleSeconds = 60;
  std::function<double()> clock;  // real seconds, monotonic; empty: the steady clock
  std::function<void()> beforeSave;  // runs on the writer thread before each save (tests)
};

class DesktopRemoteConfig : public RemoteConfigService {
 public:
  // Throws std::invalid_argument when the address is refused (backends/desktop/lazy_http.h,
  // CheckServiceAddress). `http` may be null when no address is set.
  DesktopRemoteConfig(Dispatcher& dispatcher, HttpClient* http, DesktopRemoteConfigOptions options);
  ~DesktopRemoteConfig() override;

  Task<Unit> SetDefaults(const std::map<std::string, std::string>& defaults) override;
  Task<Unit> Fetch(double cacheExpirationSeconds) override;
  FetchStatus LastFetchStatus() const override;
  Task<bool> Activate() override;
  std::vector<std::string> Keys() const override;
  std::map<std::string, std::string> AllValues() const override;
  std::string Value(const std::string& key) const override;

  // Waits until every activation so far is saved (or its failure logged). Main thread.
  void Flush();

  // Where fetches go, for log lines: the address, or the embedded file.
  std::string Source() const;

  // Reads a config document; throws std::runtime_error saying what is wrong with it.
  static std::map<std::string, std::string> ParseDocument(std::string_view text,
                                                          std::size_t maxBytes);

 private:
  struct State;
  class Writer;
  std::shared_ptr<State> state_;
  std::unique_ptr<Writer> writer_;  // null without a state file
};

}  // namespace engine
