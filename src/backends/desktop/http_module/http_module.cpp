// The entry point of libonestroke_http.so (backends/desktop/http_module_abi.h): the libcurl
// client and the exporter's POST behind a table of functions that never throw.
#include <exception>
#include <new>

#include "backends/desktop/http_module/curl_http.h"
#include "backends/desktop/http_module/curl_post.h"

namespace backends::desktop {
namespace {

// An exception leaving a noexcept function would end the process, so each one becomes null and a
// reason. The caller owns the client and gives it back through DestroyClient, which deletes it in
// the module that allocated it.
engine::HttpClient* CreateClient(engine::Dispatcher& dispatcher, const CurlHttpOptions& options,
                                 std::string& error) noexcept {
  try {
    return new CurlHttpClient(dispatcher, options);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "the HTTP client could not be made";
  }
  return nullptr;
}

void ShutdownClient(engine::HttpClient& client) noexcept {
  // The cast is unchecked: only a client made by CreateClient may come here.
  static_cast<CurlHttpClient&>(client).Shutdown();
}

void DestroyClient(engine::HttpClient* client) noexcept {
  delete static_cast<CurlHttpClient*>(client);
}

bool Post(const CurlPostRequest& request, std::string& error) noexcept {
  try {
    return CurlPost(request, error);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "the POST could not be made";
  }
  return false;
}

}  // namespace
}  // namespace backends::desktop

// C linkage keeps the symbol's name unmangled, so that dlsym finds it by the text in
// kHttpModuleEntry.
extern "C" __attribute__((visibility("default"))) const backends::desktop::HttpModuleApi*
onestroke_http_module_v1() {
  // Built once, on the first call; the version and sizes that Matches compares come from the
  // struct's default initialisers.
  static const backends::desktop::HttpModuleApi api = [] {
    backends::desktop::HttpModuleApi table;
    table.createClient = &backends::desktop::CreateClient;
    table.shutdownClient = &backends::desktop::ShutdownClient;
    table.destroyClient = &backends::desktop::DestroyClient;
    table.post = &backends::desktop::Post;
    return table;
  }();
  return &api;
}
