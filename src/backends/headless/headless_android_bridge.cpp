/*
 * Answers bridge queries from scripted values. Both queries first record the call, then check the
 * device's platform, then answer, so a refused call still appears in the log. The platform is read
 * at each call, so changing it on the device takes effect at once.
 */
#include "backends/headless/headless_android_bridge.h"

namespace backends::headless {

HeadlessAndroidBridge::HeadlessAndroidBridge(const engine::Device& device) : device_(device) {
  fields_[{"android.os.Build$VERSION", "SDK_INT"}] = 33;
}

void HeadlessAndroidBridge::RequireAndroid(std::string_view what) const {
  if (device_.Platform() != engine::RuntimePlatform::Android) {
    throw engine::AndroidBridgeError("Android runtime bridge unavailable on this platform: " +
                                     std::string(what));
  }
}

std::int32_t HeadlessAndroidBridge::GetStaticIntField(std::string_view className,
                                                      std::string_view fieldName) {
  // The joined name, such as "android.os.Build$VERSION.SDK_INT", serves the log and the error
  // texts; the map is keyed by the separate pair.
  const std::string name = std::string(className) + "." + std::string(fieldName);
  calls_.Add("GetStaticIntField", name);
  RequireAndroid(name);
  auto it = fields_.find(std::pair<std::string, std::string>(className, fieldName));
  if (it == fields_.end()) throw engine::AndroidBridgeError("no static int field " + name);
  return it->second;
}

bool HeadlessAndroidBridge::IsNetworkAvailable() {
  calls_.Add("IsNetworkAvailable");
  RequireAndroid("network availability");
  return networkAvailable_;
}

// Works on whatever platform is scripted, and replaces an earlier value of the same field.
void HeadlessAndroidBridge::SetStaticIntField(std::string className, std::string fieldName,
                                              std::int32_t value) {
  fields_[{std::move(className), std::move(fieldName)}] = value;
}

}  // namespace backends::headless
