#include "backends/desktop/desktop_remote_config.h"

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/log.h"
#include "engine/outside_data.h"

namespace backends::desktop {
namespace {

using nlohmann::json;
using Values = std::map<std::string, std::string>;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Bytes that are not valid UTF-8 are written as the replacement character; the default handler
// would throw and the save would be lost. The map is sorted, so equal values give equal text.
std::string Describe(const Values& values) {
  return json(values).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

DesktopRemoteConfigOptions Checked(DesktopRemoteConfigOptions options) {
  engine::RemoteConfigCore::CheckAddress(options.address, options.address);
  return options;
}

engine::RemoteConfigCoreOptions CoreOptions(const DesktopRemoteConfigOptions& options) {
  engine::RemoteConfigCoreOptions core;
  static_cast<engine::RemoteFetchSettings&>(core) = options;
  core.source =
      engine::RemoteConfigCore::SourceName(options.address, options.address, options.embeddedFile);
  if (!core.clock)
    core.clock = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  return core;
}

}  // namespace

Values DesktopRemoteConfig::ParseDocument(std::string_view text, std::size_t maxBytes) {
  return engine::RemoteConfigCore::ParseDocument(text, maxBytes);
}

// Saves of the state file, as jobs of a worker: on a thread of its own where there are threads,
// main-thread steps where there are none. Only the newest queued text is written: an older one
// would be replaced at once.
class DesktopRemoteConfig::Writer {
 public:
  Writer(engine::Dispatcher& dispatcher, std::filesystem::path file,
         std::function<void()> beforeSave, engine::Worker::Threads threads)
      : file_(std::move(file)),
        beforeSave_(std::move(beforeSave)),
        worker_(dispatcher, "remote config", threads) {}

  ~Writer() { worker_.Close(); }  // writes out what is queued

  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Queue(Values values) {
    bool give = false;
    {
      std::lock_guard lock(mutex_);
      give = !pending_;  // else the job given for the older text is still to take it
      pending_ = std::move(values);
    }
    if (give) worker_.Run([this] { SaveNewest(); });
  }

  void Flush() { worker_.Flush(); }
  void Close() { worker_.Close(); }

 private:
  void SaveNewest() {
    std::optional<Values> values;
    {
      std::lock_guard lock(mutex_);
      values.swap(pending_);
    }
    if (values) Save(*values);
  }

  void Save(const Values& values) const {
    if (beforeSave_) beforeSave_();
    try {
      engine::WriteFileAtomically(file_, Describe(values));
    } catch (const std::exception& e) {
      // The values are active for this run all the same; only the next run cannot read them.
      engine::Log::Error("remote config: cannot save the activated values to " +
                         Quoted(file_.string()) + ": " + e.what());
    }
  }

  const std::filesystem::path file_;
  const std::function<void()> beforeSave_;
  std::mutex mutex_;
  std::optional<Values> pending_;  // the newest text, until its job takes it
  engine::Worker worker_;          // last: closed before the rest goes
};

DesktopRemoteConfig::DesktopRemoteConfig(engine::Dispatcher& dispatcher, engine::HttpClient* http,
                                         DesktopRemoteConfigOptions options)
    : options_(Checked(std::move(options))), core_(dispatcher, http, CoreOptions(options_)) {
  LoadState();
  if (!options_.stateFile.empty())
    writer_ = std::make_unique<Writer>(dispatcher, options_.stateFile, options_.beforeSave,
                                       options_.writerThreads);
}

DesktopRemoteConfig::~DesktopRemoteConfig() = default;  // the writer saves what is queued

void DesktopRemoteConfig::LoadState() {
  const auto& file = options_.stateFile;
  if (file.empty()) return;
  try {
    // A FIFO or a device put in its place is refused at once, never waited on.
    core_.Restore(
        ParseDocument(engine::ReadFileInside(file.parent_path().empty() ? "." : file.parent_path(),
                                             file, 4 * options_.maxDocumentBytes),
                      4 * options_.maxDocumentBytes));
  } catch (const engine::FileError& e) {
    if (e.missing()) return;  // the first run: nothing activated yet
    SetAside(e.what());
  } catch (const std::exception& e) {
    SetAside(e.what());
  }
}

// A state file that cannot be used is kept aside for a look, and the run starts afresh.
void DesktopRemoteConfig::SetAside(const std::string& fault) {
  const auto& file = options_.stateFile;
  std::error_code error;
  std::filesystem::path aside = file;
  aside += ".bad";
  std::filesystem::rename(file, aside, error);
  engine::Log::Warning("remote config: state file " + Quoted(file.string()) + " is unusable (" +
                       fault + "); " +
                       (error ? "it could not be moved aside: " + error.message()
                              : "kept as " + Quoted(aside.string())) +
                       "; starting from the defaults");
}

void DesktopRemoteConfig::Flush() {
  if (writer_) writer_->Flush();
}

void DesktopRemoteConfig::Shutdown() {
  if (writer_) writer_->Close();
}

std::string DesktopRemoteConfig::Source() const { return core_.Source(); }

engine::Task<engine::Unit> DesktopRemoteConfig::SetDefaults(const Values& defaults) {
  return core_.SetDefaults(defaults);
}

engine::Task<engine::Unit> DesktopRemoteConfig::Fetch(double cacheExpirationSeconds) {
  return core_.Fetch(cacheExpirationSeconds);
}

engine::FetchStatus DesktopRemoteConfig::LastFetchStatus() const { return core_.LastFetchStatus(); }

engine::Task<bool> DesktopRemoteConfig::Activate() {
  return core_.Activate([this](Values values) {
    if (writer_) writer_->Queue(std::move(values));
  });
}

std::vector<std::string> DesktopRemoteConfig::Keys() const { return core_.Keys(); }

Values DesktopRemoteConfig::AllValues() const { return core_.AllValues(); }

std::string DesktopRemoteConfig::Value(const std::string& key) const { return core_.Value(key); }

}  // namespace backends::desktop
