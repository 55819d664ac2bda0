#include "backends/headless/device.h"

#include <cmath>

namespace engine {

namespace {

LocalTime DefaultStart() {
  using namespace std::chrono;
  return LocalTime(local_days{year{2024} / January / 1} + hours{12});
}

std::chrono::milliseconds ToMilliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
}

}  // namespace

LocalTime HeadlessDevice::LocalNow() const {
  return (startSet_ ? start_ : DefaultStart()) + ToMilliseconds(scheduler_.Now());
}

void HeadlessDevice::SetLocalNow(LocalTime now) {
  start_ = now - ToMilliseconds(scheduler_.Now());
  startSet_ = true;
}

HeadlessAndroidBridge::HeadlessAndroidBridge(const Device& device) : device_(device) {
  fields_[{"android.os.Build$VERSION", "SDK_INT"}] = 33;
}

void HeadlessAndroidBridge::RequireAndroid(std::string_view what) const {
  if (device_.Platform() != RuntimePlatform::Android) {
    throw AndroidBridgeError("Android runtime bridge unavailable on this platform: " +
                             std::string(what));
  }
}

std::int32_t HeadlessAndroidBridge::GetStaticIntField(std::string_view className,
                                                      std::string_view fieldName) {
  const std::string name = std::string(className) + "." + std::string(fieldName);
  calls_.Add("GetStaticIntField", name);
  RequireAndroid(name);
  auto it = fields_.find(std::pair<std::string, std::string>(className, fieldName));
  if (it == fields_.end()) throw AndroidBridgeError("no static int field " + name);
  return it->second;
}

bool HeadlessAndroidBridge::IsNetworkAvailable() {
  calls_.Add("IsNetworkAvailable");
  RequireAndroid("network availability");
  return networkAvailable_;
}

void HeadlessAndroidBridge::SetStaticIntField(std::string className, std::string fieldName,
                                              std::int32_t value) {
  fields_[{std::move(className), std::move(fieldName)}] = value;
}

}  // namespace engine
