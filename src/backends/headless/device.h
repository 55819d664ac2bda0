// Headless device: every answer is scripted. The clock starts at a fixed instant (local time
// 2024-01-01 12:00 unless set) and moves with the scheduler's real time, so scheduled
// notifications fall due as a run goes on. The time zone is a scripted UTC offset (0 unless
// set) that may change at given instants, as daylight saving does. The Android bridge works only while the
// scripted platform is Android, as on a real device.
#pragma once

#include <cstdint>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/scheduler.h"
#include "engine/services/android_service.h"
#include "engine/services/device_service.h"

namespace engine {

class HeadlessDevice : public Device {
 public:
  explicit HeadlessDevice(const HeadlessScheduler& scheduler) : scheduler_(scheduler) {}

  RuntimePlatform Platform() const override { return platform_; }
  bool IsEditor() const override { return editor_; }
  int TotalRamMegabytes() const override { return ramMegabytes_; }
  NetworkReachability Reachability() const override { return reachability_; }
  LocalTime LocalNow() const override;
  SysTime Now() const override;
  LocalTime ToLocal(SysTime instant) const override;

  void SetPlatform(RuntimePlatform platform) { platform_ = platform; }
  void SetEditor(bool editor) { editor_ = editor; }
  void SetTotalRamMegabytes(int megabytes) { ramMegabytes_ = megabytes; }
  void SetReachability(NetworkReachability reachability) { reachability_ = reachability; }
  // The local time at this moment of the run (in the offset then in force); later readings
  // move on from it.
  void SetLocalNow(LocalTime now);
  // The zone: `offset` east of UTC from the start, or from the instant `from` on.
  void SetUtcOffset(std::chrono::minutes offset) { zone_ = {{SysTime::min(), offset}}; }
  void AddOffsetChange(SysTime from, std::chrono::minutes offset);

 private:
  const HeadlessScheduler& scheduler_;
  RuntimePlatform platform_ = RuntimePlatform::Linux;
  bool editor_ = false;
  int ramMegabytes_ = 4096;
  NetworkReachability reachability_ = NetworkReachability::ViaLocalArea;
  std::chrono::minutes OffsetAt(SysTime instant) const;

  SysTime start_;  // the instant at scheduler time 0
  bool startSet_ = false;
  // (from, offset), sorted by `from`.
  std::vector<std::pair<SysTime, std::chrono::minutes>> zone_{
      {SysTime::min(), std::chrono::minutes(0)}};
};

class HeadlessAndroidBridge : public AndroidBridge {
 public:
  // Holds "android.os.Build$VERSION" "SDK_INT" = 33 until scripted otherwise.
  explicit HeadlessAndroidBridge(const Device& device);

  std::int32_t GetStaticIntField(std::string_view className, std::string_view fieldName) override;
  bool IsNetworkAvailable() override;

  void SetStaticIntField(std::string className, std::string fieldName, std::int32_t value);
  void SetNetworkAvailable(bool available) { networkAvailable_ = available; }

  const CallLog& calls() const { return calls_; }

 private:
  void RequireAndroid(std::string_view what) const;

  const Device& device_;
  std::map<std::pair<std::string, std::string>, std::int32_t> fields_;
  bool networkAvailable_ = true;
  CallLog calls_;
};

}  // namespace engine
