/*
 * Changes screens by unloading the current one and then loading the next additively, each in its
 * own routine. The static LoadScene and ReloadScene choose the steps and chain them through
 * callbacks; the member LoadScene wraps the caller's callbacks so that the shared start, progress
 * and complete events go out too. currentSceneName links the steps: empty means there is nothing
 * to unload. Requests are not queued, so callers must not start one while another is running.
 */
#include "scenes/scene_controller.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "engine/engine.h"
#include "engine/tween.h"

namespace {

constexpr float kStartDelay = 0.5f;  // real time, so an open ad at start does not hold it
constexpr float kStep = 0.01f;

// Progress values go out as the nearest integer, halves to the even neighbour.
int Percent(float progress) { return static_cast<int>(std::nearbyint(progress * 100.0f)); }

}  // namespace

void SceneController::Awake() { Instance = this; }

void SceneController::Start() {
  // The delay is counted from Start, and startScene is read only when it ends, so a value set in
  // between still counts.
  engine().tweens().DelayedCall(
      this, kStartDelay,
      [this] {
        if (startScene != SceneType::NONE) LoadScene(startScene);
      },
      /*ignoreTimeScale=*/true);
}

void SceneController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SceneController::LoadScene(SceneType sceneType, Callback onComplete,
                                ProgressCallback onProgress) {
  SceneController* self = Instance;
  if (self == nullptr) return;
  // A type without a screen name becomes an empty string, which the member LoadScene answers with
  // its events alone.
  std::string newSceneName = self->sceneData.GetSceneName(sceneType).value_or("");
  // First load: with no screen up there is nothing to unload, so the name is taken at once.
  if (self->currentSceneName.empty()) {
    self->currentSceneName = newSceneName;
    self->LoadScene(
        newSceneName,
        [onComplete = std::move(onComplete)] {
          if (onComplete) onComplete();
        },
        std::move(onProgress), true);
    return;
  }
  self->UnloadScene(self->currentSceneName,
                    [self, newSceneName = std::move(newSceneName),
                     onComplete = std::move(onComplete), onProgress = std::move(onProgress)] {
                      // The name changes only once the unload is over; until then currentSceneName
                      // still names the old screen.
                      self->currentSceneName = newSceneName;
                      self->LoadScene(
                          newSceneName,
                          [onComplete] {
                            if (onComplete) onComplete();
                          },
                          [onProgress](int value) {
                            if (onProgress) onProgress(value);
                          },
                          true);
                    });
}

// Reloading with no screen up falls back to loading the lobby.
void SceneController::ReloadScene(Callback onComplete, ProgressCallback onProgress) {
  SceneController* self = Instance;
  if (self == nullptr) return;
  if (self->currentSceneName.empty()) {
    LoadScene(SceneType::LOBBY, std::move(onComplete), std::move(onProgress));
    return;
  }
  self->UnloadScene(self->currentSceneName,
                    [self, onComplete = std::move(onComplete), onProgress = std::move(onProgress)] {
                      // The name as it stands once the unload is over: a change made meanwhile
                      // wins.
                      self->LoadScene(
                          self->currentSceneName,
                          [onComplete] {
                            if (onComplete) onComplete();
                          },
                          onProgress, true);
                    });
}

void SceneController::LoadScene(const std::string& sceneName, Callback onComplete,
                                ProgressCallback onProgress, bool isAdditive) {
  // Raised even for an empty name, so listeners that pair start with complete see both. The
  // caller's own callbacks are not called in that case.
  start_.Raise();
  if (sceneName.empty()) {
    complete_.Raise();
    return;
  }
  // The caller's callback runs before the event, so a listener such as BackNavigation still counts
  // the change as under way during it.
  auto complete = [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
    complete_.Raise();
  };
  auto progress = [onProgress = std::move(onProgress)](int value) {
    if (onProgress) onProgress(value);
    progress_.Raise(value);
  };
  StartRoutine(LoadAsyncScene(sceneName, std::move(complete), std::move(progress), isAdditive));
}

void SceneController::UnloadScene(const std::string& sceneName, Callback onComplete) {
  // Both callers above test the name first, so their follow-up load does not depend on this case.
  if (sceneName.empty()) return;
  StartRoutine(UnloadAsyncScene(sceneName, std::move(onComplete)));
}

// The name is taken by value: the routine lives across frames, and a reference to currentSceneName
// could change under it.
engine::Routine SceneController::LoadAsyncScene(std::string sceneName, Callback onComplete,
                                                ProgressCallback onProgress, bool isAdditive) {
  float progress = 0;
  bool isDone = false;
  // Throws for a name that has no screen: the routine ends here, before any progress.
  std::shared_ptr<engine::AsyncOperation> operation = engine().screens().LoadAsync(
      sceneName, isAdditive ? engine::LoadMode::Additive : engine::LoadMode::Single);
  // Holds the loaded screen back until the progress count below has finished.
  operation->allowSceneActivation = false;
  // The count follows time, not the real loading: it reports 0, 1, 2 and so on, waiting 0.01 s
  // after each, so a load takes about a second or more.
  while (progress <= 1.0f) {
    if (onProgress) onProgress(Percent(progress));
    progress += kStep;
    co_await engine::WaitForSeconds(kStep);
  }
  if (!operation->isDone && progress >= 1.0f && !isDone) {
    operation->allowSceneActivation = true;
    if (onProgress) onProgress(100);
    // Called in the same step that permits activation, without waiting for the operation's isDone.
    if (onComplete) onComplete();
    isDone = true;
    co_await engine::NextFrame();
  }
}

engine::Routine SceneController::UnloadAsyncScene(std::string sceneName, Callback onComplete) {
  std::shared_ptr<engine::AsyncOperation> operation = engine().screens().UnloadAsync(sceneName);
  // No operation means nothing to wait for, so the follow-up load starts at once.
  if (!operation) {
    if (onComplete) onComplete();
    co_return;
  }
  while (!operation->isDone) co_await engine::NextFrame();
  // Runs only after the old screen is gone, which keeps the next load from overlapping the unload.
  if (onComplete) onComplete();
}

// --- scene data --------------------------------------------------------------------------

SceneControllerData SceneControllerData::FromJson(const engine::DataJson& json,
                                                  std::string_view where) {
  SceneControllerData data;
  engine::DecodeRecord(json, data, where, engine::RecordNulls::Refused);
  return data;
}

void SceneControllerData::ApplyTo(SceneController& controller) const {
  controller.startScene = startScene;
  controller.sceneData = sceneData;
  // A name given in the scene data counts as a screen already up, so the first LoadScene unloads
  // it before loading.
  controller.currentSceneName = currentSceneName;
}
