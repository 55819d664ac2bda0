#include "backends/desktop/lazy_http.h"

#include <dlfcn.h>

#include <map>
#include <system_error>

#include "engine/install_layout.h"
#include "engine/log.h"
#include "engine/url_policy.h"

namespace backends::desktop {
namespace {

engine::HttpResponse Unavailable(std::string error) {
  engine::HttpResponse response;
  response.result = engine::HttpResult::ConnectionError;
  response.error = std::move(error);
  return response;
}

HttpModuleLoad Open(const std::filesystem::path& path) {
  HttpModuleLoad load;
  const std::string where = "the HTTP module \"" + path.string() + "\"";
  // RTLD_NOW: a library missing underneath shows here, not as a crash at the first call.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    load.error =
        where + " cannot be loaded (" + (why ? why : "no reason given") +
        "); it belongs in the game's helper directory (lib/onestroke beside bin/) or, in a "
        "build tree, next to the executable";
    return load;
  }
  auto entry = reinterpret_cast<HttpModuleEntryFunction>(::dlsym(handle, kHttpModuleEntry));
  const HttpModuleApi* api = entry ? entry() : nullptr;
  if (api == nullptr || !api->Matches()) {
    // Left loaded: whatever it is, its initialisers have run.
    load.error = where + " is not this build's HTTP module (no matching " +
                 std::string(kHttpModuleEntry) + ")";
    return load;
  }
  load.api = api;
  return load;
}

}  // namespace

std::string CheckServiceAddress(std::string_view url) { return engine::ServiceAddressRefusal(url); }

std::filesystem::path HttpModuleOfExecutable(std::string& error) {
  std::string why;
  std::filesystem::path path = engine::HelperFile(kHttpModuleFile, &why);
  if (path.empty()) error = "the HTTP module cannot be found: " + why;
  return path;
}

const HttpModuleLoad& LoadHttpModule(const std::filesystem::path& path) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, HttpModuleLoad> loads;  // never shrinks: stable
  std::lock_guard lock(mutex);
  std::filesystem::path resolved = path;
  std::string error;
  if (resolved.empty()) resolved = HttpModuleOfExecutable(error);
  auto [it, fresh] = loads.try_emplace(path);
  if (fresh) {
    if (resolved.empty()) {
      it->second.error = std::move(error);
    } else {
      it->second = Open(resolved);
    }
    if (!it->second.api)
      engine::Log::Error(it->second.error + "; the game runs without the network");
  }
  return it->second;
}

LazyHttpClient::LazyHttpClient(engine::Dispatcher& dispatcher, CurlHttpOptions options,
                               std::filesystem::path modulePath)
    : dispatcher_(dispatcher), options_(std::move(options)), modulePath_(std::move(modulePath)) {}

LazyHttpClient::~LazyHttpClient() {
  Shutdown();
  if (client_) api_->destroyClient(client_);
}

bool LazyHttpClient::loaded() const {
  std::lock_guard lock(mutex_);
  return client_ != nullptr;
}

void LazyHttpClient::Refuse(engine::TaskSource<engine::HttpResponse> source, std::string why) {
  // Answered through the main thread like every other outcome.
  dispatcher_.Post([source, response = Unavailable(std::move(why))]() mutable {
    source.SetResult(std::move(response));
  });
}

engine::Task<engine::HttpResponse> LazyHttpClient::Get(const std::string& url,
                                                       const engine::HttpRequestOptions& options) {
  std::unique_lock lock(mutex_);
  switch (state_) {
    case State::ShutDown:
      return engine::Task<engine::HttpResponse>::FromResult(
          Unavailable("the HTTP client has been shut down"));
    case State::Ready: {
      engine::HttpClient* client = client_;
      lock.unlock();
      return client->Get(url, options);
    }
    case State::Failed: {
      engine::TaskSource<engine::HttpResponse> source;
      Refuse(source, failure_);
      return source.GetTask();
    }
    case State::Idle:
      state_ = State::Loading;
      // The dynamic loader's work would slow the frame that asked (and the first present)
      // even on another thread, so it starts from the dispatcher's drain of the frame after:
      // a step posted from a drain runs in the next one.
      dispatcher_.Post([this, alive = std::weak_ptr<void>(alive_)] {
        if (alive.expired()) return;
        dispatcher_.Post([this, alive] {
          if (!alive.expired()) StartLoader();
        });
      });
      break;
    case State::Loading:
      break;
  }
  pending_.push_back(Pending{url, options, {}});
  return pending_.back().source.GetTask();
}

void LazyHttpClient::Forward(Pending& request) {
  if (state_ != State::Ready) {
    Refuse(request.source, failure_);
    return;
  }
  // The real client completes its task in the dispatcher's drain, and this continuation
  // completes ours right there, on the main thread.
  client_->Get(request.url, request.options)
      .ContinueWith(
          [source = request.source](const engine::Task<engine::HttpResponse>& done) mutable {
            if (done.IsFaulted()) {
              source.SetError(done.Error());
            } else {
              source.SetResult(done.Result());
            }
          });
}

void LazyHttpClient::StartLoader() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Loading && !loader_.joinable()) loader_ = std::thread([this] { Load(); });
}

void LazyHttpClient::Load() {
  const HttpModuleLoad& module = LoadHttpModule(modulePath_);
  engine::HttpClient* client = nullptr;
  std::string why = module.error;
  if (module.api) {
    client = module.api->createClient(dispatcher_, options_, why);
    if (client == nullptr) {
      why = "libcurl cannot start: " + why;
      engine::Log::Error(why + "; the game runs without the network");
    }
  }
  std::lock_guard lock(mutex_);
  api_ = module.api;
  client_ = client;
  std::vector<Pending> pending;
  pending.swap(pending_);
  if (state_ == State::ShutDown) return;  // shut down meanwhile: these never complete
  state_ = client ? State::Ready : State::Failed;
  failure_ = "HTTP is unavailable: " + why;
  for (Pending& request : pending) Forward(request);
}

void LazyHttpClient::Shutdown() {
  std::thread loader;
  {
    std::lock_guard lock(mutex_);
    state_ = State::ShutDown;
    alive_.reset();  // a start of the loader still in the dispatcher does nothing
    loader = std::move(loader_);
  }
  if (loader.joinable()) loader.join();
  engine::HttpClient* client = nullptr;
  {
    std::lock_guard lock(mutex_);
    client = client_;
  }
  if (client) api_->shutdownClient(*client);
}

}  // namespace backends::desktop
