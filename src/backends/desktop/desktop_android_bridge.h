// The Android runtime bridge on the desktop, which has no Android runtime.
// Says once that it is not available (unavailable.h) and answers as a platform without
// it would.
#pragma once

#include <cstdint>
#include <string_view>

#include "backends/desktop/unavailable.h"
#include "engine/services/android_service.h"

namespace backends::desktop {

// Every operation throws AndroidBridgeError, as off Android.
class DesktopAndroidBridge : public engine::AndroidBridge {
 public:
  std::int32_t GetStaticIntField(std::string_view className, std::string_view fieldName) override;
  bool IsNetworkAvailable() override;

 private:
  UnavailableNotice notice_{"the Android runtime bridge"};
};

}  // namespace backends::desktop
