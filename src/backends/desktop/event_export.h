// Batched export of the event store to a collector, on a worker thread of its own.
//
// The queue is the store itself: rows with exported = 0, oldest first, so whatever was not
// taken before the game quit goes out in a later run. The worker posts up to batchSize rows
// at a time as one JSON document,
//   {"events": [{"id", "time", "service", "name", "params": [...]}, ...]}
// (params as stored, see event_store.h), and marks them exported once the collector answers
// with a 2xx status. Any other outcome (no connection, timeout, another status) leaves them
// queued and waits before trying again: initialBackoff, doubled after every failure up to
// maxBackoff, back to the start after a success. Delivery is at least once: a batch whose
// answer is lost is sent again, and the collector tells repeats apart by "id".
//
// The transfer is bounded like every other one (backends/desktop/http_module/curl_post.h):
// timeouts, no redirects, http/https only, TLS verification on, a cap on the answer it reads.
// It runs in the HTTP module, which the worker loads before its first POST
// (backends/desktop/lazy_http.h); when the module cannot be loaded the export is off for the
// run and the rows wait in the store. Shutdown aborts a transfer in flight and joins the
// worker. Nothing here touches the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "backends/desktop/event_store.h"

namespace backends::desktop {

struct EventExportOptions {
  std::string address;  // the collector; checked with CheckServiceAddress
  std::size_t batchSize = 100;
  double pollSeconds = 10;           // how often an empty queue is looked at again
  double initialBackoffSeconds = 2;  // after the first failure
  double maxBackoffSeconds = 300;
  double timeoutSeconds = 15;
  std::string userAgent = "onestroke";
  std::filesystem::path httpModule;  // empty: the game's own HTTP module (lazy_http.h)
};

class EventExporter {
 public:
  // Starts the worker. Throws std::invalid_argument when the address is refused.
  EventExporter(EventStore& store, EventExportOptions options);
  ~EventExporter();
  EventExporter(const EventExporter&) = delete;
  EventExporter& operator=(const EventExporter&) = delete;

  void Notify();    // new rows: look at the queue now rather than at the next poll
  void Shutdown();  // idempotent

  std::int64_t ExportedCount() const { return exported_; }  // rows taken in this run
  std::int64_t FailedAttempts() const { return failures_; }

 private:
  void Run();
  bool PostBatch(const std::string& body, std::string& error);
  bool Sleep(double seconds);  // false when stopping

  EventStore& store_;
  const EventExportOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;                  // guarded by mutex_
  bool notified_ = false;              // guarded by mutex_
  std::atomic<bool> stopping_{false};  // read by the transfer's progress callback
  std::atomic<std::int64_t> exported_{0};
  std::atomic<std::int64_t> failures_{0};
  std::thread worker_;
};

}  // namespace backends::desktop
