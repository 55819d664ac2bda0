// The Android runtime bridge in the browser, which has no Android runtime: as on the desktop,
// every operation throws AndroidBridgeError (there is no fallback value), and the first use says
// once that the bridge is not available.
#pragma once

#include <cstdint>
#include <string_view>

#include "backends/web/web_unavailable.h"
#include "engine/services/android_service.h"

namespace backends::web {

class WebAndroidBridge : public engine::AndroidBridge {
 public:
  std::int32_t GetStaticIntField(std::string_view className, std::string_view fieldName) override;
  bool IsNetworkAvailable() override;

 private:
  UnavailableNotice notice_{"the Android runtime bridge"};
};

}  // namespace backends::web
