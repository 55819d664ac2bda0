// HTTP GET over libcurl for the desktop.
//
// One worker thread drives every transfer through a curl multi handle, so a slow server
// delays only its own request. Each transfer is bounded in every direction: a total and a
// connect timeout, at most a few redirects, http/https only, a byte cap checked in the write
// callback (libcurl does not enforce a size limit on bodies without a declared length), TLS peer
// and host verification on, no signals. Redirects are followed here, hop by hop, not by libcurl:
// each new address, as the server sent it and as libcurl resolved it, must pass the rule the first
// address passed (engine/url_policy.h: RedirectRefusal, plain http only to this machine, https
// never to http) before anything connects to it, and a refusal says so in our words. Results are
// handed to the main thread through the dispatcher, so a task's continuations never run on the
// worker.
//
// The game reaches this client through its module (libonestroke_http.so, http_module.cpp),
// loaded at the first request by backends/desktop/lazy_http.h; the tests link it directly.
//
// Shutdown (or the destructor) aborts whatever is still in flight and joins the worker.
// Tasks of aborted requests never complete: nothing is posted after shutdown, so the
// dispatcher may be destroyed right after. The dispatcher must outlive this client.
#pragma once

#include <memory>
#include <string>

#include "backends/desktop/http_module_abi.h"
#include "engine/dispatcher.h"
#include "engine/services/http_service.h"

namespace backends::desktop {

// curl_global_init, once per process (it is not thread-safe in every libcurl build) and never
// undone. Throws std::runtime_error when libcurl cannot start.
void EnsureCurlInitialized();

class CurlHttpClient : public engine::HttpClient {
 public:
  explicit CurlHttpClient(engine::Dispatcher& dispatcher, CurlHttpOptions options = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  // Any thread. The task completes on the main thread, in the dispatcher's drain.
  engine::Task<engine::HttpResponse> Get(const std::string& url,
                                         const engine::HttpRequestOptions& options) override;

  // Aborts the requests in flight and joins the worker; a Get after it returns a task that
  // has already ended as ConnectionError. Idempotent. Call it from the owning thread while
  // no other thread calls Get.
  void Shutdown();

 private:
  struct Worker;
  engine::Dispatcher& dispatcher_;
  CurlHttpOptions options_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace backends::desktop
