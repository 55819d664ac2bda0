// HTTP GET. The task completes on the main thread once the request has ended; it never
// faults: every failure is a result value.
#pragma once

#include <cstddef>
#include <string>

#include "engine/task.h"

namespace engine {

enum class HttpResult {
  Success,              // completed with a final status (after redirects) below 400
  ConnectionError,      // no connection, timeout, TLS or redirect failure
  ProtocolError,        // an HTTP error status, 400 or above
  DataProcessingError,  // the body could not be received or exceeded the byte cap
};

inline const char* HttpResultName(HttpResult result) {
  switch (result) {
    case HttpResult::Success:
      return "Success";
    case HttpResult::ConnectionError:
      return "ConnectionError";
    case HttpResult::ProtocolError:
      return "ProtocolError";
    case HttpResult::DataProcessingError:
      return "DataProcessingError";
  }
  return "Unknown";
}

struct HttpResponse {
  HttpResult result = HttpResult::ConnectionError;
  int status = 0;  // the final HTTP status; 0 when none was received
  std::string body;
  std::string error;  // what went wrong, for the log; empty on success
};

struct HttpRequestOptions {
  double timeoutSeconds = 0;         // whole request; 0 or less: the back end's default limit
  double connectTimeoutSeconds = 0;  // 0 or less: the back end's default (never above the whole)
  std::size_t maxBodyBytes = 0;      // 0: the back end's default cap
  // True: a body that reaches the cap ends the transfer there and the request is judged by its
  // status alone (a probe needs no body). False: an over-long body is a DataProcessingError.
  bool truncateAtCap = false;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts a GET of `url` (http or https only; anything else ends as ConnectionError).
  virtual Task<HttpResponse> Get(const std::string& url, const HttpRequestOptions& options) = 0;
};

}  // namespace engine
