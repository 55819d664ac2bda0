#include "backends/web/web_remote_config.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <set>

#include "backends/web/web_storage.h"
#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/url_policy.h"

namespace backends::web {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

WebRemoteConfig::Values WebRemoteConfig::ParseDocument(std::string_view text,
                                                       std::size_t maxBytes) {
  // Texts sit in the one object; a container inside it is refused before it is built.
  return engine::DecodeTextMap(engine::ParseJson(text, "the document", {maxBytes, 1}),
                               "the document");
}

WebRemoteConfig::WebRemoteConfig(engine::Dispatcher& dispatcher, engine::HttpClient* http,
                                 WebRemoteConfigOptions options)
    : dispatcher_(dispatcher), http_(http), options_(std::move(options)) {
  if (!options_.address.empty()) {
    if (const std::string why = engine::ServiceAddressRefusal(options_.address); !why.empty()) {
      throw std::invalid_argument("remote config address " +
                                  Quoted(engine::PrintableUrl(options_.address)) +
                                  " is refused: " + why);
    }
  }
  LoadStored();
}

double WebRemoteConfig::Now() const {
  return options_.clock ? options_.clock() : emscripten_get_now() / 1000;
}

std::string WebRemoteConfig::Source() const {
  return options_.address.empty() ? "embedded server " + Quoted(options_.embeddedFile.string())
                                  : Quoted(engine::PrintableUrl(options_.address));
}

void WebRemoteConfig::LoadStored() {
  if (options_.storageKey.empty()) return;
  const std::optional<std::string> stored = ReadStorageItem(options_.storageKey);
  if (!stored) return;  // the first visit: nothing activated yet
  try {
    active_ = ParseDocument(*stored, 4 * options_.maxDocumentBytes);
  } catch (const std::exception& e) {
    const std::string aside = options_.storageKey + ".damaged";
    const bool kept = WriteStorageItem(aside, *stored) == StorageWrite::Stored;
    engine::Log::Warning(
        "remote config: the values in localStorage " + Quoted(options_.storageKey) +
        " are unusable (" + e.what() + "); " +
        (kept ? "kept aside under " + Quoted(aside) : std::string("they could not be kept aside")) +
        "; starting from the defaults");
    active_.clear();
  }
}

void WebRemoteConfig::Save(const Values& values) const {
  if (options_.storageKey.empty()) return;
  const std::string text =
      nlohmann::json(values).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  switch (WriteStorageItem(options_.storageKey, text)) {
    case StorageWrite::Stored:
      return;
    case StorageWrite::Full:
      engine::Log::Error("remote config: cannot keep the activated values in localStorage " +
                         Quoted(options_.storageKey) +
                         ": the quota is full; they are active for this visit only");
      return;
    case StorageWrite::Unavailable:
      engine::Log::Error("remote config: cannot keep the activated values in localStorage " +
                         Quoted(options_.storageKey) +
                         ": storage unavailable; they are active for this visit only");
      return;
  }
}

void WebRemoteConfig::Finish(engine::FetchStatus outcome, std::optional<Values> values,
                             const std::string& fault) {
  status_ = outcome;
  inFlight_ = false;
  engine::TaskSource<engine::Unit> source = inFlightSource_;
  if (outcome == engine::FetchStatus::Success) {
    fetched_ = std::move(values);
    lastSuccess_ = Now();
    engine::Log::Info("remote config: " + std::to_string(fetched_ ? fetched_->size() : 0) +
                      " values fetched from " + Source());
    source.SetResult(engine::Unit{});
    return;
  }
  if (outcome == engine::FetchStatus::Throttled) throttledUntil_ = Now() + options_.throttleSeconds;
  engine::Log::Warning("remote config: fetch from " + Source() + " " + fault);
  source.SetException(RemoteFetchError(
      "remote config fetch did not succeed: " + std::string(engine::FetchStatusName(outcome)) +
      ": " + fault));
}

void WebRemoteConfig::FinishHttp(const engine::HttpResponse& response) {
  if (response.result == engine::HttpResult::Success) {
    try {
      Finish(engine::FetchStatus::Success, ParseDocument(response.body, options_.maxDocumentBytes),
             {});
    } catch (const std::runtime_error& e) {
      Finish(engine::FetchStatus::Failure, std::nullopt, std::string("was refused: ") + e.what());
    }
  } else if (response.result == engine::HttpResult::ProtocolError && response.status == 429) {
    Finish(engine::FetchStatus::Throttled, std::nullopt,
           "was throttled by the server (HTTP 429); no fetch for " +
               std::to_string(static_cast<int>(options_.throttleSeconds)) + " s");
  } else {
    Finish(engine::FetchStatus::Failure, std::nullopt,
           std::string("failed: ") + engine::HttpResultName(response.result) +
               (response.error.empty() ? "" : ": " + response.error));
  }
}

void WebRemoteConfig::FinishEmbedded() {
  try {
    Finish(engine::FetchStatus::Success,
           ParseDocument(engine::ReadFileCapped(options_.embeddedFile, options_.maxDocumentBytes),
                         options_.maxDocumentBytes),
           {});
  } catch (const std::runtime_error& e) {
    Finish(engine::FetchStatus::Failure, std::nullopt, std::string("failed: ") + e.what());
  }
}

engine::Task<engine::Unit> WebRemoteConfig::SetDefaults(const Values& defaults) {
  defaults_ = defaults;
  engine::TaskSource<engine::Unit> source;
  dispatcher_.Post([source]() mutable { source.SetResult(engine::Unit{}); });
  return source.GetTask();
}

engine::Task<engine::Unit> WebRemoteConfig::Fetch(double cacheExpirationSeconds) {
  engine::TaskSource<engine::Unit> source;
  if (inFlight_) return inFlightSource_.GetTask();
  const double now = Now();
  if (cacheExpirationSeconds > 0 && lastSuccess_ && now - *lastSuccess_ < cacheExpirationSeconds) {
    dispatcher_.Post([source]() mutable { source.SetResult(engine::Unit{}); });
    return source.GetTask();
  }
  if (throttledUntil_ && now < *throttledUntil_) {
    status_ = engine::FetchStatus::Throttled;
    const int wait = static_cast<int>(*throttledUntil_ - now + 0.999);
    dispatcher_.Post([source, wait]() mutable {
      source.SetException(RemoteFetchError("remote config fetch did not succeed: Throttled: " +
                                           std::to_string(wait) + " s left before asking again"));
    });
    return source.GetTask();
  }
  status_ = engine::FetchStatus::Pending;
  inFlight_ = true;
  inFlightSource_ = source;
  const engine::LifetimeGuard guard = lifetime_.Guard();
  if (options_.address.empty()) {
    dispatcher_.Post([this, guard] {
      if (guard) FinishEmbedded();
    });
  } else if (http_ == nullptr) {
    dispatcher_.Post([this, guard] {
      if (guard) Finish(engine::FetchStatus::Failure, std::nullopt, "failed: no HTTP client");
    });
  } else {
    engine::HttpRequestOptions request;
    request.timeoutSeconds = options_.timeoutSeconds;
    request.maxBodyBytes = options_.maxDocumentBytes;
    // The client answers between frames, or at once for a refused address: through the
    // dispatcher either way, so the task never completes within this call.
    http_->Get(options_.address, request)
        .ContinueWith([this, guard](const engine::Task<engine::HttpResponse>& done) {
          engine::HttpResponse response;
          const bool faulted = done.IsFaulted();
          if (!faulted) response = done.Result();
          dispatcher_.Post([this, guard, faulted, response = std::move(response)] {
            if (!guard) return;
            if (faulted)
              Finish(engine::FetchStatus::Failure, std::nullopt,
                     "failed: the HTTP request faulted");
            else
              FinishHttp(response);
          });
        });
  }
  return source.GetTask();
}

engine::Task<bool> WebRemoteConfig::Activate() {
  const bool activated = fetched_.has_value();
  if (activated) {
    active_ = std::move(*fetched_);
    fetched_.reset();
    Save(active_);
  }
  engine::TaskSource<bool> source;
  dispatcher_.Post([source, activated]() mutable { source.SetResult(activated); });
  return source.GetTask();
}

std::vector<std::string> WebRemoteConfig::Keys() const {
  std::set<std::string> keys;
  for (const auto& [key, value] : defaults_) keys.insert(key);
  for (const auto& [key, value] : active_) keys.insert(key);
  return {keys.begin(), keys.end()};
}

WebRemoteConfig::Values WebRemoteConfig::AllValues() const {
  Values values = defaults_;
  for (const auto& [key, value] : active_) values[key] = value;
  return values;
}

std::string WebRemoteConfig::Value(const std::string& key) const {
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return {};
}

}  // namespace backends::web
