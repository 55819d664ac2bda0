// MemoryCheck: the device's total memory and its Android API level, which the ad pacing
// decides by. Class-wide operations; they reach the device through the engine's service
// set, which the app binds once at start-up (tests may pass a service set directly).
//
// GetSDKInt asks the Android runtime bridge, which fails off Android: that error reaches
// the caller, and there is no fallback value.
#pragma once

#include <cstdint>

#include "engine/component.h"

namespace engine {
struct Services;
}

class MemoryCheck {
 public:
  // The service set the no-argument forms use; null unbinds. It must outlive its use.
  static void Bind(const engine::Services* services);
  static const engine::Services* bound();

  // Total system memory in megabytes, as the platform reports it.
  static int32_t GetTotalRam();
  static int32_t GetTotalRam(const engine::Services& services);
  // The Android API level (android.os.Build$VERSION.SDK_INT); throws the bridge's
  // engine::AndroidBridgeError off Android or without a bridge.
  static int32_t GetSDKInt();
  static int32_t GetSDKInt(const engine::Services& services);
};

// Keeps MemoryCheck bound to its engine's service set while it lives (on the permanent
// screen), and unbinds it when it goes, unless another engine has bound it since.
class MemoryCheckBinding : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;
};
