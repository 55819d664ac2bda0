// HTTP in the browser: a GET by fetch, after the shared address check
// (engine::ServiceAddressRefusal: http or https, a host, no credentials, plain http only to this
// machine). The whole request has a time limit (AbortController; fetch has no separate connect
// phase, so the connect timeout only shortens the whole when it is the smaller); the body is read
// in pieces and capped (an over-long one is a DataProcessingError, or cut at the cap when the
// request asks for truncateAtCap). Redirects are followed by the browser, credentials never sent.
//
// Cross-origin: requests go in "cors" mode, so an answer is never opaque. A server that does not
// allow this page's origin cannot be told from one that is unreachable: the browser hides both,
// and both are a ConnectionError (a connectivity probe to such a server counts as failed).
//
// The answer completes the task on the page's one thread, between frames, and wakes the host.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/services/http_service.h"

namespace backends::web {

class WebHttpClient : public engine::HttpClient {
 public:
  static constexpr double kDefaultTimeoutSeconds = 15;
  static constexpr std::size_t kDefaultMaxBodyBytes = 4u << 20;

  WebHttpClient();
  ~WebHttpClient() override;

  engine::Task<engine::HttpResponse> Get(const std::string& url,
                                         const engine::HttpRequestOptions& options) override;

  // From the page's glue: request `id` ended.
  void Complete(int id, engine::HttpResponse response);
  std::size_t pending() const { return pending_.size(); }

 private:
  int next_ = 1;
  std::map<int, engine::TaskSource<engine::HttpResponse>> pending_;
};

}  // namespace backends::web
