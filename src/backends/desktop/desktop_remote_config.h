// Remote configuration on the desktop: one JSON document of texts fetched from the
// configured address (or, without one, answered from assets/remote_server.json), fetch
// statuses Pending, Success, Throttled (after a 429, for 60 s) and Failure, and the activated
// values saved atomically off the frame (engine::Worker) to remote_config.json in the data
// directory and read back at the next start. A fetch that did not succeed changes no values.
// SetDefaults from any thread, everything else on the main thread; tasks complete through the
// dispatcher. The statuses, the cache expiry and the record checks are the shared core's
// (engine/remote_config_core.h); this host keeps the transport and the state file. In full:
// docs/engine.md, "Remote configuration on the desktop".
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
#include "engine/remote_config_core.h"
#include "engine/services/http_service.h"
#include "engine/services/remote_config_service.h"
#include "engine/worker.h"

namespace backends::desktop {

using RemoteFetchError = engine::RemoteFetchError;

// The fetch's settings (an empty clock: the steady clock) and the state file's.
struct DesktopRemoteConfigOptions : engine::RemoteFetchSettings {
  std::filesystem::path stateFile;   // where activated values persist
  std::function<void()> beforeSave;  // runs where the save runs, before each save (tests)
  // Where saves run: the writer's own thread, or main-thread steps (None, as with no threads).
  engine::Worker::Threads writerThreads = engine::Worker::Threads::IfAvailable;
};

class DesktopRemoteConfig : public engine::RemoteConfigService {
 public:
  // Throws std::invalid_argument when the address is refused (the service address policy of
  // engine/url_policy.h, as CheckServiceAddress). `http` may be null when no address is set.
  DesktopRemoteConfig(engine::Dispatcher& dispatcher, engine::HttpClient* http,
                      DesktopRemoteConfigOptions options);
  ~DesktopRemoteConfig() override;

  engine::Task<engine::Unit> SetDefaults(
      const std::map<std::string, std::string>& defaults) override;
  engine::Task<engine::Unit> Fetch(double cacheExpirationSeconds) override;
  engine::FetchStatus LastFetchStatus() const override;
  engine::Task<bool> Activate() override;
  std::vector<std::string> Keys() const override;
  std::map<std::string, std::string> AllValues() const override;
  std::string Value(const std::string& key) const override;

  // Waits until every activation so far is saved (or its failure logged); without a writer
  // thread, saves it now. Main thread.
  void Flush();
  // Flush, and from then on an activation is saved on the calling thread at once: nothing is
  // posted to the dispatcher any more. The destructor does it too.
  void Shutdown();

  // Where fetches go, for log lines: the address, or the embedded file.
  std::string Source() const;

  // Reads a config document; throws std::runtime_error saying what is wrong with it.
  static std::map<std::string, std::string> ParseDocument(std::string_view text,
                                                          std::size_t maxBytes);

 private:
  class Writer;
  void LoadState();
  void SetAside(const std::string& fault);

  const DesktopRemoteConfigOptions options_;
  engine::RemoteConfigCore core_;
  std::unique_ptr<Writer> writer_;  // null without a state file
};

}  // namespace backends::desktop
