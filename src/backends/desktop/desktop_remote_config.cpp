#include "backends/desktop/desktop_remote_config.h"

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "backends/desktop/lazy_http.h"
#include "engine/log.h"
#include "engine/outside_data.h"

namespace backends::desktop {
namespace {

using nlohmann::json;
using Values = std::map<std::string, std::string>;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Describe(const Values& values) {
  return json(values).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

Values DesktopRemoteConfig::ParseDocument(std::string_view text, std::size_t maxBytes) {
  // Texts sit in the one object; a container inside it is refused before it is built.
  return engine::DecodeTextMap(engine::ParseJson(text, "the document", {maxBytes, 1}),
                               "the document");
}

struct DesktopRemoteConfig::State {
  State(engine::Dispatcher& dispatcher, engine::HttpClient* http,
        DesktopRemoteConfigOptions options)
      : dispatcher(dispatcher), http(http), options(std::move(options)) {}

  double Now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  std::string Source() const {
    return options.address.empty() ? "embedded server " + Quoted(options.embeddedFile.string())
                                   : Quoted(options.address);
  }

  void LoadState() {
    const auto& file = options.stateFile;
    if (file.empty()) return;
    try {
      // A FIFO or a device put in its place is refused at once, never waited on.
      active = ParseDocument(
          engine::ReadFileInside(file.parent_path().empty() ? "." : file.parent_path(), file,
                                 4 * options.maxDocumentBytes),
          4 * options.maxDocumentBytes);
    } catch (const engine::FileError& e) {
      if (e.missing()) return;  // the first run: nothing activated yet
      SetAside(e.what());
    } catch (const std::exception& e) {
      SetAside(e.what());
    }
  }

  // A state file that cannot be used is kept aside for a look, and the run starts afresh.
  void SetAside(const std::string& fault) {
    const auto& file = options.stateFile;
    std::error_code error;
    std::filesystem::path aside = file;
    aside += ".bad";
    std::filesystem::rename(file, aside, error);
    engine::Log::Warning("remote config: state file " + Quoted(file.string()) + " is unusable (" +
                         fault + "); " +
                         (error ? "it could not be moved aside: " + error.message()
                                : "kept as " + Quoted(aside.string())) +
                         "; starting from the defaults");
    active.clear();
  }

  // Main thread: the answer of a fetch that went out.
  void Finish(engine::FetchStatus outcome, std::optional<Values> values, const std::string& fault) {
    engine::TaskSource<engine::Unit> source;
    {
      std::lock_guard lock(mutex);
      status = outcome;
      inFlight = false;
      source = inFlightSource;
      if (outcome == engine::FetchStatus::Success) {
        fetched = std::move(values);
        lastSuccess = Now();
      } else if (outcome == engine::FetchStatus::Throttled) {
        throttledUntil = Now() + options.throttleSeconds;
      }
    }
    if (outcome == engine::FetchStatus::Success) {
      source.SetResult(engine::Unit{});
      return;
    }
    engine::Log::Warning("remote config: fetch from " + Source() + " " + fault);
    source.SetException(RemoteFetchError(
        "remote config fetch did not succeed: " + std::string(engine::FetchStatusName(outcome)) +
        ": " + fault));
  }

  void FinishHttp(const engine::HttpResponse& response) {
    if (response.result == engine::HttpResult::Success) {
      try {
        Finish(engine::FetchStatus::Success, ParseDocument(response.body, options.maxDocumentBytes),
               {});
      } catch (const std::runtime_error& e) {
        Finish(engine::FetchStatus::Failure, std::nullopt, std::string("was refused: ") + e.what());
      }
    } else if (response.result == engine::HttpResult::ProtocolError && response.status == 429) {
      Finish(engine::FetchStatus::Throttled, std::nullopt,
             "was throttled by the server (HTTP 429); no fetch for " +
                 std::to_string(static_cast<int>(options.throttleSeconds)) + " s");
    } else {
      Finish(engine::FetchStatus::Failure, std::nullopt,
             std::string("failed: ") + engine::HttpResultName(response.result) +
                 (response.error.empty() ? "" : ": " + response.error));
    }
  }

  void FinishEmbedded() {
    try {
      Finish(engine::FetchStatus::Success,
             ParseDocument(engine::ReadFileCapped(options.embeddedFile, options.maxDocumentBytes),
                           options.maxDocumentBytes),
             {});
    } catch (const std::runtime_error& e) {
      Finish(engine::FetchStatus::Failure, std::nullopt, std::string("failed: ") + e.what());
    }
  }

  engine::Dispatcher& dispatcher;
  engine::HttpClient* http;
  const DesktopRemoteConfigOptions options;
  mutable std::mutex mutex;
  Values defaults, active;
  std::optional<Values> fetched;  // taken, not yet activated
  engine::FetchStatus status = engine::FetchStatus::Pending;
  std::optional<double> lastSuccess, throttledUntil;
  bool inFlight = false;
  engine::TaskSource<engine::Unit> inFlightSource;
};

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
                                         DesktopRemoteConfigOptions options) {
  if (!options.address.empty()) {
    if (const std::string why = CheckServiceAddress(options.address); !why.empty()) {
      throw std::invalid_argument("remote config address " + Quoted(options.address) +
                                  " is refused: " + why);
    }
  }
  state_ = std::make_shared<State>(dispatcher, http, std::move(options));
  state_->LoadState();
  if (!state_->options.stateFile.empty())
    writer_ = std::make_unique<Writer>(dispatcher, state_->options.stateFile,
                                       state_->options.beforeSave, state_->options.writerThreads);
}

DesktopRemoteConfig::~DesktopRemoteConfig() = default;  // the writer saves what is queued

void DesktopRemoteConfig::Flush() {
  if (writer_) writer_->Flush();
}

void DesktopRemoteConfig::Shutdown() {
  if (writer_) writer_->Close();
}

std::string DesktopRemoteConfig::Source() const { return state_->Source(); }

engine::Task<engine::Unit> DesktopRemoteConfig::SetDefaults(const Values& defaults) {
  {
    std::lock_guard lock(state_->mutex);
    state_->defaults = defaults;
  }
  engine::TaskSource<engine::Unit> source;
  state_->dispatcher.Post([source]() mutable { source.SetResult(engine::Unit{}); });
  return source.GetTask();
}

engine::Task<engine::Unit> DesktopRemoteConfig::Fetch(double cacheExpirationSeconds) {
  State& s = *state_;
  engine::TaskSource<engine::Unit> source;
  std::unique_lock lock(s.mutex);
  if (s.inFlight) return s.inFlightSource.GetTask();
  const double now = s.Now();
  if (cacheExpirationSeconds > 0 && s.lastSuccess &&
      now - *s.lastSuccess < cacheExpirationSeconds) {
    lock.unlock();
    s.dispatcher.Post([source]() mutable { source.SetResult(engine::Unit{}); });
    return source.GetTask();
  }
  if (s.throttledUntil && now < *s.throttledUntil) {
    s.status = engine::FetchStatus::Throttled;
    const int wait = static_cast<int>(*s.throttledUntil - now + 0.999);
    lock.unlock();
    s.dispatcher.Post([source, wait]() mutable {
      source.SetException(RemoteFetchError("remote config fetch did not succeed: Throttled: " +
                                           std::to_string(wait) + " s left before asking again"));
    });
    return source.GetTask();
  }
  s.status = engine::FetchStatus::Pending;
  s.inFlight = true;
  s.inFlightSource = source;
  lock.unlock();

  std::weak_ptr<State> weak = state_;
  if (s.options.address.empty()) {
    s.dispatcher.Post([weak] {
      if (auto state = weak.lock()) state->FinishEmbedded();
    });
  } else if (s.http == nullptr) {
    s.dispatcher.Post([weak] {
      if (auto state = weak.lock())
        state->Finish(engine::FetchStatus::Failure, std::nullopt, "failed: no HTTP client");
    });
  } else {
    engine::HttpRequestOptions request;
    request.timeoutSeconds = s.options.timeoutSeconds;
    request.maxBodyBytes = s.options.maxDocumentBytes;
    s.http->Get(s.options.address, request)
        .ContinueWith([weak](const engine::Task<engine::HttpResponse>& done) {
          auto state = weak.lock();
          if (!state) return;
          if (done.IsFaulted()) {
            state->Finish(engine::FetchStatus::Failure, std::nullopt,
                          "failed: the HTTP request faulted");
          } else {
            state->FinishHttp(done.Result());
          }
        });
  }
  return source.GetTask();
}

engine::FetchStatus DesktopRemoteConfig::LastFetchStatus() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

engine::Task<bool> DesktopRemoteConfig::Activate() {
  State& s = *state_;
  std::optional<Values> activated;
  {
    std::lock_guard lock(s.mutex);
    if (s.fetched) {
      s.active = std::move(*s.fetched);
      s.fetched.reset();
      activated = s.active;
    }
  }
  if (activated && writer_) writer_->Queue(std::move(*activated));
  engine::TaskSource<bool> source;
  s.dispatcher.Post([source, done = activated.has_value()]() mutable { source.SetResult(done); });
  return source.GetTask();
}

std::vector<std::string> DesktopRemoteConfig::Keys() const {
  std::lock_guard lock(state_->mutex);
  std::set<std::string> keys;
  for (const auto& [key, value] : state_->defaults) keys.insert(key);
  for (const auto& [key, value] : state_->active) keys.insert(key);
  return {keys.begin(), keys.end()};
}

Values DesktopRemoteConfig::AllValues() const {
  std::lock_guard lock(state_->mutex);
  Values values = state_->defaults;
  for (const auto& [key, value] : state_->active) values[key] = value;
  return values;
}

std::string DesktopRemoteConfig::Value(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  if (auto it = state_->active.find(key); it != state_->active.end()) return it->second;
  if (auto it = state_->defaults.find(key); it != state_->defaults.end()) return it->second;
  return {};
}

}  // namespace backends::desktop
