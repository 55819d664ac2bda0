#include "backends/desktop/event_export.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "backends/desktop/lazy_http.h"
#include "engine/log.h"

namespace backends::desktop {
namespace {

using nlohmann::json;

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
  // Bytes that are not valid UTF-8 are replaced. The default handler would throw, and Run calls
  // this outside its try blocks, so the exception would end the process.
  return json{{"events", std::move(events)}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

EventExporter::EventExporter(EventStore& store, EventExportOptions options)
    : store_(store), options_(std::move(options)) {
  if (const std::string why = CheckServiceAddress(options_.address); !why.empty()) {
    throw std::invalid_argument("collector address \"" + options_.address +
                                "\" is refused: " + why);
  }
  // Started last, once the address is accepted and the other members are ready for the worker to
  // use.
  worker_ = std::thread([this] { Run(); });
}

EventExporter::~EventExporter() { Shutdown(); }

void EventExporter::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // Set after stop_, so a transfer aborted by this flag finds stop_ true when Run checks it, and
  // the abort is not counted as a failure.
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

// A Notify that came before the wait is not lost: notified_ is already true and the wait ends at
// once. The flag is then cleared for the next round. A negative time counts as zero.
bool EventExporter::Sleep(double seconds) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                 [&] { return stop_ || notified_; });
  notified_ = false;
  return !stop_;
}

void EventExporter::Run() {
  double backoff = options_.initialBackoffSeconds;
  bool waitingForStore = false;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    std::vector<StoredEvent> rows;
    try {
      rows = store_.Unexported(std::max<std::size_t>(options_.batchSize, 1));
      waitingForStore = false;
    } catch (const EventStoreUnavailable&) {
      // The store has said why (once); its events wait in memory until it opens, and the
      // export takes them from there.
      if (!waitingForStore)
        engine::Log::Info("event export to \"" + options_.address + "\" waits for the event store");
      waitingForStore = true;
      if (!Sleep(options_.maxBackoffSeconds)) return;
      continue;
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("event export: ") + e.what());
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
    if (LoadHttpModule(options_.httpModule).api == nullptr) {
      // Nothing can go out in this run (the reason is logged once, by the loader); the rows
      // stay queued for the next one.
      ++failures_;
      engine::Log::Error(
          "event export to \"" + options_.address +
          "\" is off for this run: HTTP is unavailable; the events stay in the store");
      return;
    }
    ++failures_;
    engine::Log::Warning("event export to \"" + options_.address + "\" failed (" + error +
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
  const HttpModuleLoad& module = LoadHttpModule(options_.httpModule);
  if (module.api == nullptr) {
    error = module.error;
    return false;
  }
  // The request only borrows its pointers: options_ is const and body belongs to the caller, so
  // both hold still until post returns.
  CurlPostRequest request;
  request.url = options_.address.c_str();
  request.body = body.data();
  request.bodySize = body.size();
  request.timeoutSeconds = options_.timeoutSeconds;
  request.userAgent = options_.userAgent.c_str();
  request.abort = &stopping_;
  return module.api->post(request, error);
}

}  // namespace backends::desktop
