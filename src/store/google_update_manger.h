// GoogleUpdateManger: asks the store, shortly after start, whether a newer version is
// available and, if so, starts the store's immediate (full-screen) update flow, reporting
// "app_update_immediate" first. The automatic check runs on Android only, once, `delayTime`
// seconds of game time after start, and only when CheckOnAwake is set; CheckUpdate may be
// called at any time. A check asked for while one (or its update flow) runs is ignored.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "engine/services/store_service.h"

class GoogleUpdateManger : public engine::Component {
 public:
  std::shared_ptr<engine::UpdateClient> appUpdateManager;
  float delayTime = 1.0f;     // scene data
  bool CheckOnAwake = false;  // scene data
  int32_t count = 0;          // how many times CheckUpdate has run

  static inline GoogleUpdateManger* Instance = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void CheckUpdate();
  bool running() const { return running_; }

 private:
  engine::Routine CheckForUpdate();
  engine::Routine StartImmediateUpdate(engine::AppUpdateInfo appUpdateInfoResult,
                                       engine::AppUpdateOptions appUpdateOptions);

  bool running_ = false;
};
