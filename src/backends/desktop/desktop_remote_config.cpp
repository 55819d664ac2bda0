#include "backends/desktop/desktop_remote_config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>

#include "backends/desktop/curl_http.h"
#include "engine/log.h"

namespace engine {
namespace {

using nlohmann::json;
using Values = std::map<std::string, std::string>;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

const char* JsonKind(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "text";
    default:
      return "not text";
  }
}

// Reads at most `cap` bytes; throws when the file is larger or unreadable.
std::string ReadCapped(const std::filesystem::path& file, std::size_t cap) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot be read: " + std::string(std::strerror(errno)));
  std::string text;
  text.resize(cap + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw std::runtime_error("cannot be read");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > cap)
    throw std::runtime_error("is larger than " + std::to_string(cap) + " bytes");
  return text;
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "write");
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Replaces `file` with `text` so that a crash at any moment leaves either the old or the new
// content, never a mix: temporary file, fsync, rename over the old one, fsync of the directory.
void WriteAtomically(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + temp.string());
  try {
    WriteAll(fd, text);
    if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), "fsync");
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw std::system_error(error, std::generic_category(), "close");
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw std::system_error(error, std::generic_category(), "rename");
  }
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // makes the rename itself durable
    ::close(dirFd);
  }
}

std::string Describe(const Values& values) {
  return json(values).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

Values DesktopRemoteConfig::ParseDocument(std::string_view text, std::size_t maxBytes) {
  if (text.size() > maxBytes) {
    throw std::runtime_error("the document is " + std::to_string(text.size()) +
                             " bytes, over the limit of " + std::to_string(maxBytes));
  }
  json document;
  try {
    // Texts sit at depth 1; a container inside the object is refused before it is built.
    document = json::parse(text, [](int depth, json::parse_event_t event, json&) {
      if (depth >= 1 && (event == json::parse_event_t::object_start ||
                         event == json::parse_event_t::array_start)) {
        throw std::runtime_error("a value is nested; every value must be text");
      }
      return true;
    });
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("the document is not valid JSON: ") + e.what());
  }
  if (!document.is_object()) {
    throw std::runtime_error(std::string("the document is ") + JsonKind(document) +
                             ", not an object of key -> text");
  }
  Values values;
  for (const auto& [key, value] : document.items()) {
    if (!value.is_string()) {
      throw std::runtime_error("key " + Quoted(key) + " holds " + JsonKind(value) + ", not text");
    }
    values.emplace(key, value.get<std::string>());
  }
  return values;
}

struct DesktopRemoteConfig::State {
  State(Dispatcher& dispatcher, HttpClient* http, DesktopRemoteConfigOptions options)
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
    std::error_code error;
    if (file.empty() || !std::filesystem::exists(file, error)) return;
    try {
      active = ParseDocument(ReadCapped(file, 4 * options.maxDocumentBytes),
                             4 * options.maxDocumentBytes);
    } catch (const std::exception& e) {
      std::filesystem::path aside = file;
      aside += ".bad";
      std::filesystem::rename(file, aside, error);
      Log::Warning("remote config: state file " + Quoted(file.string()) + " is unusable (" +
                   e.what() + "); " +
                   (error ? "it could not be moved aside: " + error.message()
                          : "kept as " + Quoted(aside.string())) +
                   "; starting from the defaults");
      active.clear();
    }
  }

  // Main thread: the answer of a fetch that went out.
  void Finish(FetchStatus outcome, std::optional<Values> values, const std::string& fault) {
    TaskSource<Unit> source;
    {
      std::lock_guard lock(mutex);
      status = outcome;
      inFlight = false;
      source = inFlightSource;
      if (outcome == FetchStatus::Success) {
        fetched = std::move(values);
        lastSuccess = Now();
      } else if (outcome == FetchStatus::Throttled) {
        throttledUntil = Now() + options.throttleSeconds;
      }
    }
    if (outcome == FetchStatus::Success) {
      source.SetResult(Unit{});
      return;
    }
    Log::Warning("remote config: fetch from " + Source() + " " + fault);
    source.SetException(RemoteFetchError("remote config fetch did not succeed: " +
                                         std::string(FetchStatusName(outcome)) + ": " + fault));
  }

  void FinishHttp(const HttpResponse& response) {
    if (response.result == HttpResult::Success) {
      try {
        Finish(FetchStatus::Success, ParseDocument(response.body, options.maxDocumentBytes), {});
      } catch (const std::runtime_error& e) {
        Finish(FetchStatus::Failure, std::nullopt, std::string("was refused: ") + e.what());
      }
    } else if (response.result == HttpResult::ProtocolError && response.status == 429) {
      Finish(FetchStatus::Throttled, std::nullopt,
             "was throttled by the server (HTTP 429); no fetch for " +
                 std::to_string(static_cast<int>(options.throttleSeconds)) + " s");
    } else {
      Finish(FetchStatus::Failure, std::nullopt,
             std::string("failed: ") + HttpResultName(response.result) +
                 (response.error.empty() ? "" : ": " + response.error));
    }
  }

  void FinishEmbedded() {
    try {
      Finish(FetchStatus::Success,
             ParseDocument(ReadCapped(options.embeddedFile, options.maxDocumentBytes),
                           options.maxDocumentBytes),
             {});
    } catch (const std::runtime_error& e) {
      Finish(FetchStatus::Failure, std::nullopt, std::string("failed: ") + e.what());
    }
  }

  Dispatcher& dispatcher;
  HttpClient* http;
  const DesktopRemoteConfigOptions options;
  mutable std::mutex mutex;
  Values defaults, active;
  std::optional<Values> fetched;  // taken, not yet activated
  FetchStatus status = FetchStatus::Pending;
  std::optional<double> lastSuccess, throttledUntil;
  bool inFlight = false;
  TaskSource<Unit> inFlightSource;
};

DesktopRemoteConfig::DesktopRemoteConfig(Dispatcher& dispatcher, HttpClient* http,
                                         DesktopRemoteConfigOptions options) {
  if (!options.address.empty()) {
    if (const std::string why = CheckServiceAddress(options.address); !why.empty()) {
      throw std::invalid_argument("remote config address " + Quoted(options.address) +
                                  " is refused: " + why);
    }
  }
  state_ = std::make_shared<State>(dispatcher, http, std::move(options));
  state_->LoadState();
}

DesktopRemoteConfig::~DesktopRemoteConfig() = default;

std::string DesktopRemoteConfig::Source() const { return state_->Source(); }

Task<Unit> DesktopRemoteConfig::SetDefaults(const Values& defaults) {
  {
    std::lock_guard lock(state_->mutex);
    state_->defaults = defaults;
  }
  TaskSource<Unit> source;
  state_->dispatcher.Post([source]() mutable { source.SetResult(Unit{}); });
  return source.GetTask();
}

Task<Unit> DesktopRemoteConfig::Fetch(double cacheExpirationSeconds) {
  State& s = *state_;
  TaskSource<Unit> source;
  std::unique_lock lock(s.mutex);
  if (s.inFlight) return s.inFlightSource.GetTask();
  const double now = s.Now();
  if (cacheExpirationSeconds > 0 && s.lastSuccess &&
      now - *s.lastSuccess < cacheExpirationSeconds) {
    lock.unlock();
    s.dispatcher.Post([source]() mutable { source.SetResult(Unit{}); });
    return source.GetTask();
  }
  if (s.throttledUntil && now < *s.throttledUntil) {
    s.status = FetchStatus::Throttled;
    const int wait = static_cast<int>(*s.throttledUntil - now + 0.999);
    lock.unlock();
    s.dispatcher.Post([source, wait]() mutable {
      source.SetException(RemoteFetchError("remote config fetch did not succeed: Throttled: " +
                                           std::to_string(wait) + " s left before asking again"));
    });
    return source.GetTask();
  }
  s.status = FetchStatus::Pending;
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
        state->Finish(FetchStatus::Failure, std::nullopt, "failed: no HTTP client");
    });
  } else {
    HttpRequestOptions request;
    request.timeoutSeconds = s.options.timeoutSeconds;
    request.maxBodyBytes = s.options.maxDocumentBytes;
    s.http->Get(s.options.address, request).ContinueWith([weak](const Task<HttpResponse>& done) {
      auto state = weak.lock();
      if (!state) return;
      if (done.IsFaulted()) {
        state->Finish(FetchStatus::Failure, std::nullopt, "failed: the HTTP request faulted");
      } else {
        state->FinishHttp(done.Result());
      }
    });
  }
  return source.GetTask();
}

FetchStatus DesktopRemoteConfig::LastFetchStatus() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

Task<bool> DesktopRemoteConfig::Activate() {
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
  if (activated && !s.options.stateFile.empty()) {
    try {
      WriteAtomically(s.options.stateFile, Describe(*activated));
    } catch (const std::exception& e) {
      // The values are active for this run all the same; only the next run cannot read them.
      Log::Error("remote config: cannot save the activated values to " +
                 Quoted(s.options.stateFile.string()) + ": " + e.what());
    }
  }
  TaskSource<bool> source;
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

}  // namespace engine
