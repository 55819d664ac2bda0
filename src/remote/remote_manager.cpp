#include "remote/remote_manager.h"

#include <exception>

#include "analytics/firebase_sdk.h"
#include "engine/engine.h"
#include "engine/log.h"

using SDK::Analytics::FirebaseSdk;

// constinit makes these ready before any dynamic initialization, so a static object elsewhere can
// connect to them whatever the initialization order.
constinit engine::Event<> RemoteManager::remoteInitialized_;
constinit engine::Event<> RemoteManager::defaultInitialized_;
constinit engine::Event<> RemoteManager::fetchCompleted_;

namespace {

using ReadyListener = engine::Delegate<void()>;

// An error of a step that nothing waits for still reaches the log.
template <class T>
void LogIfFaulted(const engine::Task<T>& task, std::string what) {
  // The label is moved into the continuation because the task may end long after this call has
  // returned.
  task.ContinueWith([what = std::move(what)](const engine::Task<T>& ended) {
    if (!ended.IsFaulted()) return;
    try {
      std::rethrow_exception(ended.Error());
    } catch (const std::exception& e) {
      engine::Log::Warning(what + ": " + e.what());
    } catch (...) {
      engine::Log::Warning(what);
    }
  });
}

}  // namespace

RemoteManager::RemoteManager() = default;

void RemoteManager::Awake() {
  // A manager created while none is up begins a new run of the remote values (one per
  // process in the game; tests and tools bring up several engines in one process).
  if (Instance == nullptr) {
    // Both flags are static and outlive a manager, so values left from an earlier run would let
    // new loads read before their own fetch.
    IsFetchCompleted = false;
    IsFetchFailed = false;
  }
  Instance = this;
  // OnMainThread compares against this id, so Awake has to run on the main thread.
  mainThread_ = std::this_thread::get_id();
}

void RemoteManager::Start() {
  FirebaseSdk* sdk = FirebaseSdk::Instance;
  if (sdk == nullptr) return;
  subscribedTo_ = sdk;
  onReady_ = engine::Connection(sdk->OnFirebaseInitialized,
                                ReadyListener::Bind<&RemoteManager::OnFirebaseInitialized>(this));
}

void RemoteManager::OnDestroy() {
  life_.End();
  // The platform component may have gone first, and its event with it; it clears its Instance
  // when it does.
  if (subscribedTo_ != FirebaseSdk::Instance) onReady_.Release();
  onReady_.Reset();
  subscribedTo_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

engine::RemoteConfigService* RemoteManager::RemoteConfig() {
  return Instance ? Instance->engine().services().remoteConfig : nullptr;
}

bool RemoteManager::Initialized() {
  return Instance != nullptr && !Instance->destroyed() && Instance->_isRemoteInitialized;
}

// Copies under the lock, so the hand-over works on a stable map while loads may still add defaults
// from another thread.
std::map<std::string, std::string> RemoteManager::DefaultsSnapshot() const {
  std::lock_guard lock(defaultsMutex_);
  return defaults;
}

RemoteManager& RemoteManager::RequireInstance(const std::string& identifier) {
  if (Instance == nullptr)
    throw RemoteError("remote value \"" + identifier + "\": no remote manager to load it with");
  return *Instance;
}

// On the main thread `start` has already run when this returns; from another thread it runs later,
// so it must own what it captures.
void RemoteManager::OnMainThread(RemoteManager& manager, std::function<void()> start) {
  if (std::this_thread::get_id() == manager.mainThread_) {
    start();
    return;
  }
  manager.engine().dispatcher().Post(std::move(start));
}

void RemoteManager::AddDefault(const std::string& identifier, std::string text) {
  std::lock_guard lock(defaultsMutex_);
  // emplace leaves an existing entry untouched, so a second default for a key throws and the first
  // text survives.
  if (!defaults.emplace(identifier, std::move(text)).second)
    throw RemoteError("remote default for \"" + identifier +
                      "\" registered twice; the first one stays");
}

// Does not wait for the fetch: the action gets whatever text is active one frame later. Unlike
// GetLoadAsync, it starts the routine directly on the calling thread.
void RemoteManager::Load(const std::string& identifier,
                         std::function<void(const std::string&)> action) {
  RemoteManager& manager = RequireInstance(identifier);
  manager.StartRoutine(CallNextFrame(identifier, std::move(action)));
}

// The parameters are taken by value because the routine outlives the call that started it.
engine::Routine RemoteManager::CallNextFrame(std::string identifier,
                                             std::function<void(const std::string&)> action) {
  co_await engine::NextFrame();
  // Looked up after the wait, not before, so the service is the one current at that moment;
  // without one the action receives empty text.
  engine::RemoteConfigService* service = RemoteConfig();
  const std::string text = service ? service->Value(identifier) : std::string();
  if (action) action(text);
}

// --- start-up ---------------------------------------------------------------------------

void RemoteManager::OnFirebaseInitialized() {
  IsFetchCompleted = false;
  defaultInitialized_.Raise();  // its listeners may still add defaults to the hand-over
  engine::RemoteConfigService* service = engine().services().remoteConfig;
  if (service == nullptr) return;
  // Whether the service took the defaults or not, the start-up goes on.
  auto handed = engine::ContinueOnMainThread(
      service->SetDefaults(DefaultsSnapshot()), engine().dispatcher(),
      [this, guard = life_.Guard()](const engine::Task<engine::Unit>&) {
        if (!guard) throw RemoteError("the remote manager was destroyed before the fetch");
        AfterDefaults();
      });
  LogIfFaulted(handed, "remote config start-up stopped");
}

// Main thread.
void RemoteManager::AfterDefaults() {
  _isRemoteInitialized = true;
  engine::Dispatcher& dispatcher = engine().dispatcher();
  engine::Task<engine::Unit> fetched = FetchDataAsync();
  // The wait for the fetch's handling resumes on the main thread; a failure in that
  // handling skips the announcement.
  fetched.ContinueWithOnMainThread(dispatcher, [](const engine::Task<engine::Unit>& done) {
    if (done.IsFaulted()) {
      LogIfFaulted(done, "remote config start-up stopped");
      return;
    }
    remoteInitialized_.Raise();
  });
}

engine::Task<engine::Unit> RemoteManager::FetchDataAsync() {
  if (!Initialized()) throw RemoteError("remote config is not initialized; nothing fetched");
  engine::RemoteConfigService* service = RemoteConfig();
  if (service == nullptr) throw RemoteError("no remote config service to fetch from");
  // The returned task ends when FetchComplete has run, not when the download has.
  return engine::ContinueOnMainThread(service->Fetch(0), Instance->engine().dispatcher(),
                                      [](const engine::Task<engine::Unit>&) { FetchComplete(); });
}

// Main thread, whatever the fetch's outcome.
void RemoteManager::FetchComplete() {
  if (!Initialized()) {
    IsFetchCompleted = true;
    return;
  }
  engine::RemoteConfigService* service = RemoteConfig();
  const engine::FetchStatus status = service->LastFetchStatus();
  // Set before IsFetchCompleted, so whoever sees the fetch completed also sees the right outcome.
  // A failed fetch leaves both flags true and raises no OnFetchCompleted.
  IsFetchFailed = status != engine::FetchStatus::Success;
  engine::Log::Info(std::string("Remote fetch status: ") + engine::FetchStatusName(status));
  if (status != engine::FetchStatus::Success) {
    IsFetchCompleted = true;  // the values already active stay in use
    return;
  }
  auto activated =
      engine::ContinueOnMainThread(service->Activate(), Instance->engine().dispatcher(),
                                   [](const engine::Task<bool>&) { AfterActivation(); });
  LogIfFaulted(activated, "remote config activation handling failed");
}

// Main thread, whatever the activation's outcome.
void RemoteManager::AfterActivation() {
  if (engine::RemoteConfigService* service = RemoteConfig();
      service != nullptr && Instance != nullptr && !Instance->destroyed()) {
    const std::vector<std::string> keys = service->Keys();
    const std::map<std::string, std::string> values = service->AllValues();
    for (const std::string& key : keys) {
      auto it = values.find(key);
      // A key listed without a value is still recorded, with empty text.
      Instance->allRemoteInfo.push_back({key, it != values.end() ? it->second : std::string()});
    }
  }
  // Set before the event, so a listener that starts a load finds the wait already over.
  IsFetchCompleted = true;
  fetchCompleted_.Raise();
}
