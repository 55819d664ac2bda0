// The event exporter's POST over libcurl (backends/desktop/event_export.h): one JSON document
// to the collector, waited for on the calling thread, bounded like every other transfer
// (curl_http.h): total and connect timeouts, no redirects (a POST is never replayed
// elsewhere), http/https only, TLS verification on, at most 64 KiB of the answer read (it is
// not used), no signals. The game reaches it through its HTTP module; the tests link it
// directly.
#pragma once

#include <string>

#include "backends/desktop/http_module_abi.h"

namespace backends::desktop {

// True once the server answered with a 2xx status; otherwise false and why in `error`.
bool CurlPost(const CurlPostRequest& request, std::string& error);

}  // namespace backends::desktop
