// Batched export of the page's event queue (web_event_queue.h) to a collector, by fetch.
//
// The queue is the localStorage list itself, so whatever was not taken before the page closed
// goes out at a later visit. Up to batchSize of the oldest events go out as one JSON document
// in a POST (content type application/json, so a collector on another origin answers the CORS
// preflight and allows the page's origin),
//   {"events": [{"id", "time", "service", "name", "params": {...}}, ...]}
// and leave the queue only once the collector answers with a 2xx status. Anything else (no
// connection, a refused address or origin, the time limit, another status) leaves them queued
// and waits before trying again: initialBackoff, doubled after every failure up to maxBackoff,
// back to the start after a success. Delivery is at least once: a batch whose answer is lost
// is sent again, and the collector tells repeats apart by "id". Redirects are not followed and
// no credentials are sent; the answer's body is not read.
//
// Runs on the page's one thread: Advance (each frame of the service set) starts a POST when one
// is due, and the answer arrives between frames and wakes the host. While the queue is empty or
// a POST is out nothing is due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "backends/web/web_event_queue.h"

namespace backends::web {

struct WebEventExportOptions {
  std::string address;  // the collector; checked with engine::ServiceAddressRefusal
  std::size_t batchSize = 100;
  double pollSeconds = 10;  // after a batch that emptied the queue, before the next one
  double initialBackoffSeconds = 2;
  double maxBackoffSeconds = 300;
  double timeoutSeconds = 15;
};

class WebEventExporter {
 public:
  // Throws std::invalid_argument when the address is refused.
  WebEventExporter(WebEventQueue& queue, WebEventExportOptions options);
  ~WebEventExporter();
  WebEventExporter(const WebEventExporter&) = delete;
  WebEventExporter& operator=(const WebEventExporter&) = delete;

  void Advance(double realDelta);
  // Real seconds until Advance would post (infinity: nothing queued, or a POST is out).
  double SecondsUntilDue() const;
  // No POST starts any more, and the answer of one that is out is dropped. Idempotent.
  void Shutdown();

  // From the page's glue: POST `id` ended with `status` (0: none came) and, when not 2xx, why.
  void Complete(int id, int status, const std::string& error);

  const std::string& address() const { return options_.address; }
  std::int64_t exportedCount() const { return exported_; }
  std::int64_t failedAttempts() const { return failures_; }
  bool inFlight() const { return inFlight_ != 0; }

 private:
  void Post();

  WebEventQueue& queue_;
  const WebEventExportOptions options_;
  double now_ = 0;
  double due_ = 0;
  double backoff_;
  int next_ = 1;
  int inFlight_ = 0;  // the POST that is out, 0: none
  std::int64_t inFlightLast_ = 0;
  std::size_t inFlightCount_ = 0;
  std::int64_t exported_ = 0;
  std::int64_t failures_ = 0;
  bool stopped_ = false;
};

}  // namespace backends::web
