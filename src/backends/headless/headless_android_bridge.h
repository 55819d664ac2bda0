// Headless Android runtime bridge: scripted static fields and network availability. It
// works only while the scripted platform is Android, as on a real device.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/android_service.h"
#include "engine/services/device_service.h"

namespace backends::headless {

class HeadlessAndroidBridge : public engine::AndroidBridge {
 public:
  // Holds "android.os.Build$VERSION" "SDK_INT" = 33 until scripted otherwise.
  explicit HeadlessAndroidBridge(const engine::Device& device);

  std::int32_t GetStaticIntField(std::string_view className, std::string_view fieldName) override;
  bool IsNetworkAvailable() override;

  void SetStaticIntField(std::string className, std::string fieldName, std::int32_t value);
  void SetNetworkAvailable(bool available) { networkAvailable_ = available; }

  const CallLog& calls() const { return calls_; }

 private:
  void RequireAndroid(std::string_view what) const;

  const engine::Device& device_;
  std::map<std::pair<std::string, std::string>, std::int32_t> fields_;
  bool networkAvailable_ = true;
  CallLog calls_;
};

}  // namespace backends::headless
