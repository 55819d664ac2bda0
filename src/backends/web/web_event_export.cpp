#include "backends/web/web_event_export.h"

#include <emscripten.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/url_policy.h"

// clang-format off
EM_JS(void, os_export_post, (void* exporter, int id, const char* url, const char* body,
                             double timeoutMs), {
  // Without the page's glue (the tests under node) the POST never answers.
  if (Module.os) Module.os.http.post(exporter, id, UTF8ToString(url), UTF8ToString(body), timeoutMs);
});
// Also where no page glue is loaded (the tests under node): nothing to cancel there.
EM_JS(void, os_export_cancel, (void* exporter), {
  if (Module.os) Module.os.http.cancelAll(exporter);
});
// clang-format on

namespace {

backends::web::WebEventExporter* gExporter = nullptr;  // answers for one that is gone are dropped

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void os_web_export_done(void* exporter, int id, int status,
                                                        const char* error) {
  if (exporter == nullptr || exporter != gExporter) return;
  static_cast<backends::web::WebEventExporter*>(exporter)->Complete(id, status, error ? error : "");
}

namespace backends::web {

WebEventExporter::WebEventExporter(WebEventQueue& queue, WebEventExportOptions options)
    : queue_(queue), options_(std::move(options)), backoff_(options_.initialBackoffSeconds) {
  if (const std::string why = engine::ServiceAddressRefusal(options_.address); !why.empty()) {
    throw std::invalid_argument("collector address \"" + engine::PrintableUrl(options_.address) +
                                "\" is refused: " + why);
  }
  gExporter = this;
}

WebEventExporter::~WebEventExporter() { Shutdown(); }

void WebEventExporter::Shutdown() {
  if (stopped_) return;
  stopped_ = true;
  inFlight_ = 0;
  if (gExporter == this) gExporter = nullptr;
  os_export_cancel(this);
}

double WebEventExporter::SecondsUntilDue() const {
  if (stopped_ || inFlight_ != 0 || queue_.size() == 0)
    return std::numeric_limits<double>::infinity();
  return std::max(0.0, due_ - now_);
}

void WebEventExporter::Advance(double realDelta) {
  now_ += realDelta;
  if (stopped_ || inFlight_ != 0 || now_ < due_) return;
  if (queue_.size() == 0) {
    due_ = now_ + options_.pollSeconds;  // events that come now go out together, a little later
    return;
  }
  Post();
}

void WebEventExporter::Post() {
  nlohmann::ordered_json batch = queue_.Oldest(std::max<std::size_t>(options_.batchSize, 1));
  inFlightCount_ = batch.size();
  inFlightLast_ = batch.back()["id"].get<std::int64_t>();
  const std::string body = nlohmann::ordered_json{{"events", std::move(batch)}}.dump(
      -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  inFlight_ = next_++;
  os_export_post(this, inFlight_, options_.address.c_str(), body.c_str(),
                 options_.timeoutSeconds * 1000);
}

void WebEventExporter::Complete(int id, int status, const std::string& error) {
  if (id != inFlight_ || inFlight_ == 0) return;
  inFlight_ = 0;
  if (status >= 200 && status < 300) {
    queue_.Acknowledge(inFlightLast_);
    exported_ += static_cast<std::int64_t>(inFlightCount_);
    backoff_ = options_.initialBackoffSeconds;
    due_ = now_;  // more may be waiting
    return;
  }
  ++failures_;
  engine::Log::Warning(
      "event export to \"" + engine::PrintableUrl(options_.address) + "\" failed (" +
      (error.empty() ? "HTTP status " + std::to_string(status) : error) +
      "); the events stay queued; trying again in " + engine::ShortestText(backoff_) + " s");
  // The wait protects a collector that is down; nothing cuts it short.
  due_ = now_ + backoff_;
  backoff_ = std::min(backoff_ * 2, options_.maxBackoffSeconds);
}

}  // namespace backends::web
