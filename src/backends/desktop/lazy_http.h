// HTTP for the desktop game without libcurl in the game binary.
//
// The libcurl client lives in a module of its own, libonestroke_http.so, found from the
// executable's own path: in the game's helper directory when installed (lib/onestroke beside
// bin/), next to the executable in the build tree (engine/install_layout.h). LazyHttpClient is
// the game's HttpClient: the first Get starts a loader thread that maps the module (libcurl and
// its TLS libraries come with it) and makes the real client, so neither the start nor the
// main thread waits on the dynamic loader. The loader starts from the dispatcher's drain of
// the frame after the one that asked (a step posted from a drain runs in the next), because
// mapping some thirty libraries slows the main thread even from another thread (a fifth of
// the first present under Xvfb): the first frame is on the screen before it begins. Requests
// made until the client exists wait in order and are handed to it then; later ones go
// straight to it. Every task still completes on the main thread, in the dispatcher's drain.
//
// A module that is missing, broken or from another build is reported once, as an error
// naming its path; every request then ends as ConnectionError carrying that reason. The game
// runs on without the network.
//
// The module is never unloaded: its code runs the client's worker and libcurl is initialised
// once per process.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/desktop/http_module_abi.h"
#include "engine/dispatcher.h"
#include "engine/services/http_service.h"

namespace backends::desktop {

// Checks an address that the game is configured to talk to (remote config, collector):
// http or https with a host, no credentials in it, and plain http only to this machine
// (localhost, 127.0.0.0/8, [::1]) since anything else could be read or changed on the way.
// Returns why it is refused, or empty text when it is fine.
std::string CheckServiceAddress(std::string_view url);

// Where the game's HTTP module is (engine::HelperFile); empty, with the reason in `error`,
// when the executable's own path cannot be read.
std::filesystem::path HttpModuleOfExecutable(std::string& error);

struct HttpModuleLoad {
  const HttpModuleApi* api = nullptr;  // null: not usable, see error
  std::string error;                   // names the module's path
};

// Loads the module at `path` (empty: the game's own, HttpModuleOfExecutable) once per process
// and path, from any thread; later calls return the same outcome. A failure is logged once, as an
// error.
const HttpModuleLoad& LoadHttpModule(const std::filesystem::path& path = {});

class LazyHttpClient : public engine::HttpClient {
 public:
  // `modulePath` empty: the game's own module (HttpModuleOfExecutable). Loads nothing yet.
  explicit LazyHttpClient(engine::Dispatcher& dispatcher, CurlHttpOptions options = {},
                          std::filesystem::path modulePath = {});
  ~LazyHttpClient() override;
  LazyHttpClient(const LazyHttpClient&) = delete;
  LazyHttpClient& operator=(const LazyHttpClient&) = delete;

  // Any thread. The task completes on the main thread, in the dispatcher's drain.
  engine::Task<engine::HttpResponse> Get(const std::string& url,
                                         const engine::HttpRequestOptions& options) override;

  // As CurlHttpClient::Shutdown: waits for a load in progress, aborts the requests in flight
  // (their tasks never complete) and joins the workers; a Get after it ends at once as
  // ConnectionError. Idempotent. Call it from the owning thread while no other thread calls
  // Get.
  void Shutdown();

  // Whether the real client has been made (the module is loaded).
  bool loaded() const;

 private:
  enum class State { Idle, Loading, Ready, Failed, ShutDown };
  struct Pending {
    std::string url;
    engine::HttpRequestOptions options;
    engine::TaskSource<engine::HttpResponse> source;
  };
  void StartLoader();              // main thread, from the dispatcher
  void Load();                     // the loader thread
  void Forward(Pending& request);  // under mutex_, once the outcome is known
  void Refuse(engine::TaskSource<engine::HttpResponse> source, std::string why);

  engine::Dispatcher& dispatcher_;
  const CurlHttpOptions options_;
  const std::filesystem::path modulePath_;
  mutable std::mutex mutex_;
  State state_ = State::Idle;           // guarded by mutex_
  std::vector<Pending> pending_;        // guarded by mutex_; requests made while loading
  std::string failure_;                 // guarded by mutex_; why there is no client
  const HttpModuleApi* api_ = nullptr;  // set with client_
  engine::HttpClient* client_ = nullptr;  // guarded by mutex_ until Ready, then fixed
  std::thread loader_;                  // started and joined on the main thread
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);  // reset by Shutdown
};

}  // namespace backends::desktop
