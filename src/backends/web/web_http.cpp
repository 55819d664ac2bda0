/*
 * Turns a browser fetch into an engine task. Get checks the address, parks a TaskSource in
 * pending_ under a fresh id and hands that id to the page; the page later calls os_web_http_done,
 * which builds the response and passes it to Complete to finish the task. gLive ties the page's
 * raw client pointer to a living object.
 */
#include "backends/web/web_http.h"

#include <emscripten.h>

#include "engine/log.h"
#include "engine/url_policy.h"

// clang-format off
EM_JS(void, os_http_get, (void* client, int id, const char* url, double timeoutMs, double cap,
                          int truncate), {
  Module.os.http.get(client, id, UTF8ToString(url), timeoutMs, cap, !!truncate);
});
// Also where no page glue is loaded (the tests under node): nothing to cancel there.
EM_JS(void, os_http_cancel_all, (void* client), {
  if (Module.os) Module.os.http.cancelAll(client);
});
// clang-format on

namespace {

backends::web::WebHttpClient* gLive = nullptr;  // answers for a client that is gone are dropped

}  // namespace

// result: the HttpResult's number; body and error are copied before this returns.
extern "C" EMSCRIPTEN_KEEPALIVE void os_web_http_done(void* client, int id, int result, int status,
                                                      const char* body, int size,
                                                      const char* error) {
  // The pointer is compared before it is cast or followed, since the client may be gone.
  if (client == nullptr || client != gLive) return;
  engine::HttpResponse response;
  response.result = static_cast<engine::HttpResult>(result);
  response.status = status;
  // The explicit length keeps zero bytes inside a body; a null body or a size of 0 or less gives
  // an empty one.
  response.body.assign(body ? body : "", body && size > 0 ? static_cast<std::size_t>(size) : 0);
  response.error = error ? error : "";
  static_cast<backends::web::WebHttpClient*>(client)->Complete(id, std::move(response));
}

namespace backends::web {

WebHttpClient::WebHttpClient() { gLive = this; }

WebHttpClient::~WebHttpClient() {
  if (gLive == this) gLive = nullptr;
  os_http_cancel_all(this);
}

engine::Task<engine::HttpResponse> WebHttpClient::Get(const std::string& url,
                                                      const engine::HttpRequestOptions& options) {
  engine::TaskSource<engine::HttpResponse> source;
  engine::Task<engine::HttpResponse> task = source.GetTask();
  if (const std::string why = engine::ServiceAddressRefusal(url); !why.empty()) {
    engine::HttpResponse refused;
    refused.result = engine::HttpResult::ConnectionError;
    refused.error = "address refused: " + why;
    source.SetResult(std::move(refused));
    return task;
  }
  double timeout = options.timeoutSeconds > 0 ? options.timeoutSeconds : kDefaultTimeoutSeconds;
  // Applies only when no whole-request limit was given: connect 5 alone turns the default 15 into
  // 5, connect 20 leaves 15, and timeout 10 with connect 5 stays 10.
  if (options.connectTimeoutSeconds > 0 && options.connectTimeoutSeconds < timeout &&
      options.timeoutSeconds <= 0)
    timeout = options.connectTimeoutSeconds;
  const std::size_t cap = options.maxBodyBytes > 0 ? options.maxBodyBytes : kDefaultMaxBodyBytes;
  const int id = next_++;
  // Stored before the fetch starts, so an answer finds its entry however soon it comes.
  pending_.emplace(id, source);
  os_http_get(this, id, url.c_str(), timeout * 1000, static_cast<double>(cap),
              options.truncateAtCap ? 1 : 0);
  return task;
}

void WebHttpClient::Complete(int id, engine::HttpResponse response) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  engine::TaskSource<engine::HttpResponse> source = it->second;
  // Erased before SetResult, so code the result sets off no longer sees this request pending.
  pending_.erase(it);
  source.SetResult(std::move(response));
}

}  // namespace backends::web
