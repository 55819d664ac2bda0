/*
 * Runs the check as a chain of two routines: CheckUpdate makes the store client and starts
 * CheckForUpdate, which waits for the answer and then awaits StartImmediateUpdate. running_ stays
 * set through both, so a second CheckUpdate cannot replace appUpdateManager, which
 * StartImmediateUpdate reads again after the wait.
 */
#include "store/google_update_manger.h"

#include <exception>

#include "engine/engine.h"
#include "engine/log.h"
#include "hub/system_manager.h"

using CustomSystem::SystemManager;

void GoogleUpdateManger::Awake() { Instance = this; }

void GoogleUpdateManger::OnDestroy() {
  // A newer component may have taken Instance in its Awake; that one must stay registered.
  if (Instance == this) Instance = nullptr;
}

void GoogleUpdateManger::Start() {
  const engine::Device* device = engine().services().device;
  const bool android = device && device->Platform() == engine::RuntimePlatform::Android;
  // A CheckUpdate made before Start has already raised count and so replaces the automatic check.
  if (CheckOnAwake && android && count == 0) {
    Invoke("CheckUpdate", delayTime, [this] { CheckUpdate(); });
  }
}

void GoogleUpdateManger::CheckUpdate() {
  if (running_) {
    engine::Log::Info("update check ignored: the previous one is still running");
    return;
  }
  engine::AppStore* store = engine().services().store;
  // Counted before the store is tested, so a call without a store counts too, while an ignored
  // call does not.
  ++count;
  if (store == nullptr) return;
  appUpdateManager = store->CreateUpdateClient();
  StartRoutine(CheckForUpdate());
}

namespace {

// Marks a check (or its update flow) as running for as long as it lives.
struct RunningFlag {
  explicit RunningFlag(bool& f) : flag(f) { flag = true; }
  ~RunningFlag() { flag = false; }
  bool& flag;
};

}  // namespace

engine::Routine GoogleUpdateManger::CheckForUpdate() {
  // The flag object lives in the coroutine's frame, so every co_return below clears running_, and
  // so does destroying the routine while it is suspended.
  RunningFlag running(running_);
  const std::shared_ptr<engine::UpdateClient> client = appUpdateManager;
  auto request = client->RequestUpdateInfo();
  // The request's failure is the store's "not successful": the check ends silently.
  engine::WaitUntil ended([&request] { return request.IsCompleted(); });
  co_await ended;
  if (request.IsFaulted()) co_return;
  const engine::AppUpdateInfo info = request.Result();
  if (info.availability != engine::UpdateAvailability::Available) co_return;
  const engine::AppUpdateOptions options =
      engine::AppUpdateOptions::Immediate(/*allowAssetPackDeletion=*/false);
  SystemManager::LogEvent("app_update_immediate", "");
  auto update = StartImmediateUpdate(info, options);
  co_await update;
}

// Both parameters are taken by value: the coroutine's frame then holds its own copies, which stay
// valid across the wait.
engine::Routine GoogleUpdateManger::StartImmediateUpdate(
    engine::AppUpdateInfo appUpdateInfoResult, engine::AppUpdateOptions appUpdateOptions) {
  auto flow = appUpdateManager->StartUpdate(appUpdateInfoResult, appUpdateOptions);
  engine::WaitUntil ended([&flow] { return flow.IsCompleted(); });
  co_await ended;  // the outcome is the store's business
}
