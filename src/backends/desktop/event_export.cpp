#include "backends/desktop/event_export.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "backends/desktop/curl_http.h"
#include "engine/log.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxAnswerBytes = 64 * 1024;  // the collector's answer is not used

struct Answer {
  std::string body;
  bool overflow = false;
};

std::size_t WriteAnswer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t bytes = size * count;
  if (bytes > kMaxAnswerBytes - answer->body.size()) {
    answer->overflow = true;
    return 0;
  }
  answer->body.append(data, bytes);
  return bytes;
}

int AbortWhenStopping(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

std::string BatchDocument(const std::vector<StoredEvent>& rows) {
  json events = json::array();
  for (const auto& row : rows) {
    // The column is our own encoding; a row damaged on disk goes out with null params.
    events.push_back({{"id", row.id},
                      {"time", row.time},
                      {"service", row.service},
                      {"name", row.name},
                      {"params", json(EventParamsJson(row.paramsJson))}});
  }
  return json{{"events", std::move(events)}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

EventExporter::EventExporter(EventStore& store, EventExportOptions options)
    : store_(store), options_(std::move(options)) {
  if (const std::string why = CheckServiceAddress(options_.address); !why.empty()) {
    throw std::invalid_argument("collector address \"" + options_.address +
                                "\" is refused: " + why);
  }
  EnsureCurlInitialized();
  worker_ = std::thread([this] { Run(); });
}

EventExporter::~EventExporter() { Shutdown(); }

void EventExporter::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopping_ = true;
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void EventExporter::Notify() {
  {
    std::lock_guard lock(mutex_);
    notified_ = true;
  }
  wake_.notify_all();
}

bool EventExporter::Sleep(double seconds) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                 [&] { return stop_ || notified_; });
  notified_ = false;
  return !stop_;
}

void EventExporter::Run() {
  double backoff = options_.initialBackoffSeconds;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    std::vector<StoredEvent> rows;
    try {
      rows = store_.Unexported(std::max<std::size_t>(options_.batchSize, 1));
    } catch (const std::exception& e) {
      Log::Error(std::string("event export: ") + e.what());
      if (!Sleep(options_.maxBackoffSeconds)) return;
      continue;
    }
    if (rows.empty()) {
      if (!Sleep(options_.pollSeconds)) return;
      continue;
    }
    std::string error;
    if (PostBatch(BatchDocument(rows), error)) {
      std::vector<std::int64_t> ids;
      ids.reserve(rows.size());
      for (const auto& row : rows) ids.push_back(row.id);
      try {
        store_.MarkExported(ids);
        exported_ += static_cast<std::int64_t>(ids.size());
        backoff = options_.initialBackoffSeconds;
        continue;  // more may be waiting
      } catch (const std::exception& e) {
        error = e.what();  // sent, but not marked: they go again (at least once)
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    ++failures_;
    Log::Warning("event export to \"" + options_.address + "\" failed (" + error +
                 "); trying again in " + std::to_string(backoff) + " s");
    // Notify does not cut a backoff short: the wait protects a collector that is down.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(backoff));
    {
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, until, [&] { return stop_; });
      notified_ = false;
      if (stop_) return;
    }
    backoff = std::min(backoff * 2, options_.maxBackoffSeconds);
  }
}

bool EventExporter::PostBatch(const std::string& body, std::string& error) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) {
    error = "libcurl: cannot create a request";
    return false;
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Content-Type: application/json"), &curl_slist_free_all);
  Answer answer;
  char errorText[CURL_ERROR_SIZE] = {};
  const long timeoutMs =
      static_cast<long>(std::clamp(std::ceil(options_.timeoutSeconds * 1000.0), 1.0, 3.6e6));
  CURL* h = easy.get();
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(h, option, value);
  };
  set(CURLOPT_URL, options_.address.c_str());
  set(CURLOPT_POST, 1L);
  set(CURLOPT_POSTFIELDS, body.c_str());
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  set(CURLOPT_HTTPHEADER, headers.get());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);  // a POST is never replayed elsewhere
  set(CURLOPT_TIMEOUT_MS, timeoutMs);
  set(CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 5000L));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  set(CURLOPT_WRITEFUNCTION, &WriteAnswer);
  set(CURLOPT_WRITEDATA, &answer);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &AbortWhenStopping);
  set(CURLOPT_XFERINFODATA, &stopping_);
  set(CURLOPT_ERRORBUFFER, errorText);
  set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  set(CURLOPT_USERAGENT, options_.userAgent.c_str());
  if (rc != CURLE_OK) {
    error = std::string("libcurl: cannot set up the request: ") + curl_easy_strerror(rc);
    return false;
  }
  rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && answer.overflow)) {
    error = curl_easy_strerror(rc);
    if (errorText[0] != '\0') error += std::string(": ") + errorText;
    return false;
  }
  // An answer longer than we read is still an answer; only the status counts.
  if (status < 200 || status >= 300) {
    error = "HTTP status " + std::to_string(status);
    return false;
  }
  return true;
}

}  // namespace engine
