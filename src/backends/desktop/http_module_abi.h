// What the desktop back end and its HTTP module (libonestroke_http.so, built from
// backends/desktop/http_module/) agree on.
//
// libcurl and its TLS libraries are a fifth of everything the game maps at start, and most
// runs make their first request only after the window is up, so the game binary does not link
// them: the back end loads the module at the first request (backends/desktop/lazy_http.h).
// Both sides are built together by the same compiler, so C++ types cross the line; the entry
// point's name carries the interface version and the table repeats it with the sizes of the
// types that cross, so a module left over from another build is refused by name rather than
// called with the wrong layout. No exception crosses: every function is noexcept and reports
// failure in its result.
//
// The module has its own copy of the little engine code it runs (the dispatcher's Post); it
// never writes to the log (its copy of the log has no sinks), every failure travels back as a
// result for this side to report.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/dispatcher.h"
#include "engine/services/http_service.h"

namespace backends::desktop {

// The HTTP client's limits (backends/desktop/http_module/curl_http.h).
struct CurlHttpOptions {
  double defaultTimeoutSeconds = 15;  // when a request names none
  double connectTimeoutSeconds = 5;   // never longer than the request's own timeout
  std::size_t defaultMaxBodyBytes = 4 << 20;
  long maxRedirects = 3;
  std::size_t maxConcurrent = 8;  // further requests wait in a queue
  std::string userAgent = "onestroke";
};

// One POST of a JSON document, waited for on the calling thread (the event exporter's worker).
struct CurlPostRequest {
  const char* url = "";
  const char* body = "";
  std::size_t bodySize = 0;
  double timeoutSeconds = 15;
  const char* userAgent = "onestroke";
  const std::atomic<bool>* abort = nullptr;  // turning true ends the transfer at once
};

inline constexpr std::uint32_t kHttpModuleVersion = 1;
inline constexpr const char* kHttpModuleFile = "libonestroke_http.so";
inline constexpr const char* kHttpModuleEntry = "onestroke_http_module_v1";

struct HttpModuleApi {
  std::uint32_t version = kHttpModuleVersion;
  std::uint32_t tableSize = sizeof(HttpModuleApi);
  std::uint32_t optionsSize = sizeof(CurlHttpOptions);
  std::uint32_t postSize = sizeof(CurlPostRequest);
  std::uint32_t responseSize = sizeof(engine::HttpResponse);
  std::uint32_t dispatcherSize = sizeof(engine::Dispatcher);

  // A libcurl client that answers through `dispatcher` (which must outlive it); null with the
  // reason in `error` when libcurl cannot start.
  engine::HttpClient* (*createClient)(engine::Dispatcher& dispatcher,
                                      const CurlHttpOptions& options,
                                      std::string& error) noexcept = nullptr;
  // Aborts what is in flight and joins the client's worker (CurlHttpClient::Shutdown).
  void (*shutdownClient)(engine::HttpClient& client) noexcept = nullptr;
  void (*destroyClient)(engine::HttpClient* client) noexcept = nullptr;
  // True when the server answered with a 2xx status; otherwise false and why in `error`.
  bool (*post)(const CurlPostRequest& request, std::string& error) noexcept = nullptr;

  // Whether a table found in a module was made by this build's definitions.
  bool Matches() const {
    const HttpModuleApi expected;
    return version == expected.version && tableSize == expected.tableSize &&
           optionsSize == expected.optionsSize && postSize == expected.postSize &&
           responseSize == expected.responseSize && dispatcherSize == expected.dispatcherSize &&
           createClient && shutdownClient && destroyClient && post;
  }
};

// The type of the module's entry point, named kHttpModuleEntry.
using HttpModuleEntryFunction = const HttpModuleApi* (*)();

}  // namespace backends::desktop
