/*
 * Derives the device clock from scheduler time and answers Android bridge calls from scripted
 * values. Now adds elapsed scheduler seconds to a start instant, and local times add the offset
 * that OffsetAt finds in the sorted zone list. The bridge asks the device for its platform on each
 * call, so a script can switch it mid-run.
 */
#include "backends/headless/device.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

LocalTime DefaultStart() {
  using namespace std::chrono;
  return LocalTime(local_days{year{2024} / January / 1} + hours{12});
}

std::chrono::milliseconds ToMilliseconds(double seconds) {
  // Rounds to the nearest millisecond: 0.0166 s becomes 17 ms.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
}

}  // namespace

SysTime HeadlessDevice::Now() const {
  // Until SetLocalNow is called, the start is worked out on each reading. With an offset of 120
  // minutes it is 10:00 UTC, which reads as 12:00 local.
  const SysTime start =
      startSet_ ? start_ : SysTime(DefaultStart().time_since_epoch() - OffsetAt(SysTime()));
  return start + ToMilliseconds(scheduler_.Now());
}

LocalTime HeadlessDevice::ToLocal(SysTime instant) const {
  return LocalTime(instant.time_since_epoch() + OffsetAt(instant));
}

LocalTime HeadlessDevice::LocalNow() const { return ToLocal(Now()); }

void HeadlessDevice::SetLocalNow(LocalTime now) {
  // The offset in force at the instant this local time names (the earlier one in a fold).
  SysTime instant(now.time_since_epoch() - OffsetAt(SysTime(now.time_since_epoch())));
  instant = SysTime(now.time_since_epoch() - OffsetAt(instant));
  // Takes off the time already run, since start_ belongs to scheduler time 0. Setting 12:00:00 at
  // 10 s stores 11:59:50, and at 15 s the clock reads 12:00:05.
  start_ = instant - ToMilliseconds(scheduler_.Now());
  startSet_ = true;
}

void HeadlessDevice::AddOffsetChange(SysTime from, std::chrono::minutes offset) {
  zone_.emplace_back(from, offset);
  // Stable, so of two changes at the same instant the one added last wins in OffsetAt.
  std::stable_sort(zone_.begin(), zone_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::chrono::minutes HeadlessDevice::OffsetAt(SysTime instant) const {
  // The list is never empty: its initial value and SetUtcOffset both hold an entry from
  // SysTime::min(). The last entry not after the instant decides.
  std::chrono::minutes offset = zone_.front().second;
  for (const auto& [from, value] : zone_) {
    if (from <= instant) offset = value;
  }
  return offset;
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
  // Logged before the platform check, so refused calls show up too.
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
