// SceneController: brings content screens up over the permanent screen, one at a time.
//
// Screens are looked up by kind in the catalogue and loaded additively; a change unloads the
// current content screen first and loads the new one when that unload has finished. The
// progress it reports is paced by the game clock, not by the engine's loading: 0, 1, ..., 100
// in steps of 0.01 s (at least one frame each), then 100 once more, and only then is the new
// screen allowed to become active, so a loading display bound to it always runs its course.
// The start screen comes up 0.5 s of real time after the controller starts, whatever the
// game's time scale.
//
// Requests are neither queued nor guarded: each runs its own routine on this component, and
// the routines stop if it is destroyed. The controller logs nothing; an engine refusal (a name
// that has no screen) ends the load routine at its first step, and the engine logs it.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "scenes/scene_data.h"

class SceneController : public engine::Component {
 private:
  static inline engine::Event<> start_;
  static inline engine::Event<> complete_;
  static inline engine::Event<int> progress_;

 public:
  using Callback = std::function<void()>;
  using ProgressCallback = std::function<void(int)>;

  static inline SceneController* Instance = nullptr;

  // Raised by every load, after the caller's callbacks: any code may listen. A change raises
  // onStartEvent, onProgressEvent 0..100 and 100 again, then onCompleteEvent.
  static constexpr engine::Sink<> onStartEvent{start_};
  static constexpr engine::Sink<> onCompleteEvent{complete_};
  static constexpr engine::Sink<int> onProgressEvent{progress_};

  // Scene data.
  SceneType startScene = SceneType::NONE;  // NONE brings nothing up at start
  SceneData sceneData;
  std::string currentSceneName;  // the content screen loaded or being loaded; empty: none

  // Class-wide, on Instance (no-ops without one); always additive.
  static void LoadScene(SceneType sceneType, Callback onComplete = {},
                        ProgressCallback onProgress = {});
  static void ReloadScene(Callback onComplete = {}, ProgressCallback onProgress = {});

  void LoadScene(const std::string& sceneName, Callback onComplete, ProgressCallback onProgress,
                 bool isAdditive);
  void UnloadScene(const std::string& sceneName, Callback onComplete);
  // The routines, not yet started.
  engine::Routine LoadAsyncScene(std::string sceneName, Callback onComplete,
                                 ProgressCallback onProgress, bool isAdditive);
  engine::Routine UnloadAsyncScene(std::string sceneName, Callback onComplete);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

// The controller's scene data as authored in assets/scenes.json:
// {"startScene":"GAMEPLAY","currentSceneName":"","sceneData":{"sceneInfoList":[...]}}.
struct SceneControllerData {
  SceneType startScene = SceneType::NONE;
  SceneData sceneData;
  std::string currentSceneName;

  // Missing keys keep the defaults; a wrong type or an unknown kind throws
  // engine::DataError naming `where` and the key.
  static SceneControllerData FromJson(const engine::DataJson& json, std::string_view where);
  void ApplyTo(SceneController& controller) const;
};
ONESTROKE_RECORD(SceneControllerData, startScene, sceneData, currentSceneName)
