// RemoteManager: the gateway to the remote-configuration service. Once the app platform is
// usable (FirebaseSdk::OnFirebaseInitialized) it hands the service the local defaults,
// fetches from the server with a cache expiry of zero, activates what came back and tells
// the game when values may be read. Every remote value is text; a settings record is that
// record written as JSON, decoded here into the caller's record type (engine/json_record.h).
//
// Order of a run: OnDefaultInitialized (on the platform's worker thread, before the
// hand-over), OnRemoteInitialized (main thread, once the fetch has been dealt with, whatever
// the outcome), OnFetchCompleted (main thread, after activation; only when the fetch
// succeeded). Readers load from OnRemoteInitialized with LoadAsync, which waits, checking
// once per frame, until IsFetchCompleted, and so always reads after the activation.
//
// Threads: IsFetchCompleted is cleared on the worker thread and set and polled on the main
// thread, so it is atomic; the defaults map is written by loads and read by the hand-over,
// so it has a small lock. A load started off the main thread begins its wait on the main
// thread. A load whose wait is cut short (the manager destroyed) fails with a clear error
// rather than never completing.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/json_record.h"
#include "engine/lifetime.h"
#include "engine/routine.h"
#include "engine/services/remote_config_service.h"
#include "engine/task.h"

struct RemoteInfo {
  std::string key;
  std::string value;
};
ONESTROKE_RECORD(RemoteInfo, key, value)

struct RemoteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RemoteManager : public engine::Component {
 public:
  static inline RemoteManager* Instance = nullptr;
  // True once the current fetch has been dealt with (activated, or given up on).
  static inline std::atomic<bool> IsFetchCompleted{false};
  // True once a fetch has been dealt with that did not succeed; false after one that did.
  static inline std::atomic<bool> IsFetchFailed{false};

 private:
  static constinit engine::Event<> remoteInitialized_;
  static constinit engine::Event<> defaultInitialized_;
  static constinit engine::Event<> fetchCompleted_;

 public:
  static constexpr engine::Sink<> OnRemoteInitialized{remoteInitialized_};
  static constexpr engine::Sink<> OnDefaultInitialized{defaultInitialized_};
  static constexpr engine::Sink<> OnFetchCompleted{fetchCompleted_};

  // The service of the current Instance (null without one).
  static engine::RemoteConfigService* RemoteConfig();
  // Instance is set, not destroyed, and has handed its defaults over.
  static bool Initialized();

  // Scene data: entries placed here stay in front of those appended after each activation.
  std::vector<RemoteInfo> allRemoteInfo;

  RemoteManager();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // A copy of the defaults registered so far (key -> JSON text).
  std::map<std::string, std::string> DefaultsSnapshot() const;

  // Registers `defaultValue` (as JSON) as the key's default, then waits until the fetch has
  // been dealt with and decodes the key's active text. No text: no record (null). Fails when
  // the key already has a default, when the text does not decode, or without an Instance.
  template <class T>
  static engine::Task<std::shared_ptr<T>> LoadAsync(const std::string& identifier,
                                                    const T& defaultValue);
  template <class T>
  static engine::Task<std::shared_ptr<T>> LoadAsync(const std::string& identifier);
  // At once, without waiting for the fetch: decodes the key's currently active text.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& identifier);
  // One frame later (on the Instance), calls `action` with the key's active raw text.
  static void Load(const std::string& identifier, std::function<void(const std::string&)> action);

 private:
  template <class T>
  static engine::Task<std::shared_ptr<T>> GetLoadAsync(const std::string& identifier);
  template <class T>
  static engine::Routine WaitAndDecode(std::string identifier,
                                       engine::TaskSource<std::shared_ptr<T>> source);
  template <class T>
  static std::shared_ptr<T> Decode(const std::string& identifier);
  static engine::Routine CallNextFrame(std::string identifier,
                                       std::function<void(const std::string&)> action);

  static RemoteManager& RequireInstance(const std::string& identifier);
  static bool FetchDealtWith() { return IsFetchCompleted.load(); }
  // Runs `start` now on the main thread, or posts it there from another thread.
  static void OnMainThread(RemoteManager& manager, std::function<void()> start);

  void AddDefault(const std::string& identifier, std::string text);
  void OnFirebaseInitialized();  // on the platform's worker thread
  void AfterDefaults();          // main thread, once the defaults are handed over
  static engine::Task<engine::Unit> FetchDataAsync();
  static void FetchComplete();
  static void AfterActivation();

  bool _isRemoteInitialized = false;
  mutable std::mutex defaultsMutex_;
  std::map<std::string, std::string> defaults;
  engine::Lifetime life_;         // a start-up step that lands after OnDestroy stops
  void* subscribedTo_ = nullptr;  // the FirebaseSdk whose ready event onReady_ listens to
  engine::Connection onReady_;
  std::thread::id mainThread_;
};

// --- loads ----------------------------------------------------------------------------

template <class T>
engine::Task<std::shared_ptr<T>> RemoteManager::LoadAsync(const std::string& identifier,
                                                          const T& defaultValue) {
  try {
    RequireInstance(identifier).AddDefault(identifier, engine::RecordToText(defaultValue));
  } catch (...) {
    return engine::Task<std::shared_ptr<T>>::FromError(std::current_exception());
  }
  return GetLoadAsync<T>(identifier);
}

template <class T>
engine::Task<std::shared_ptr<T>> RemoteManager::LoadAsync(const std::string& identifier) {
  return GetLoadAsync<T>(identifier);
}

template <class T>
std::shared_ptr<T> RemoteManager::Load(const std::string& identifier) {
  RequireInstance(identifier);
  return Decode<T>(identifier);
}

template <class T>
std::shared_ptr<T> RemoteManager::Decode(const std::string& identifier) {
  engine::RemoteConfigService* service = RemoteConfig();
  const std::string text = service ? service->Value(identifier) : std::string();
  return engine::RecordFromText<T>(text, "remote value \"" + identifier + "\"");
}

template <class T>
engine::Task<std::shared_ptr<T>> RemoteManager::GetLoadAsync(const std::string& identifier) {
  engine::TaskSource<std::shared_ptr<T>> source;
  try {
    RemoteManager& manager = RequireInstance(identifier);
    OnMainThread(manager, [identifier, source]() mutable {
      if (Instance == nullptr) {
        source.SetException(
            RemoteError("remote value \"" + identifier + "\": the remote manager is gone"));
        return;
      }
      Instance->StartRoutine(WaitAndDecode<T>(identifier, source));
    });
  } catch (...) {
    source.SetError(std::current_exception());
  }
  return source.GetTask();
}

template <class T>
engine::Routine RemoteManager::WaitAndDecode(std::string identifier,
                                             engine::TaskSource<std::shared_ptr<T>> source) {
  // Fails the load when the routine ends before completing it (the manager was destroyed).
  struct Unfinished {
    engine::TaskSource<std::shared_ptr<T>>& source;
    const std::string& identifier;
    ~Unfinished() {
      source.SetException(RemoteError("remote value \"" + identifier +
                                      "\": the remote manager was destroyed during the load"));
    }
  } unfinished{source, identifier};
  engine::WaitUntil wait(&RemoteManager::FetchDealtWith);
  co_await wait;
  try {
    source.SetResult(Decode<T>(identifier));
  } catch (...) {
    source.SetError(std::current_exception());
  }
}
