// Headless device: every answer is scripted. The local wall clock starts at a fixed time
// (2024-01-01 12:00 unless set) and moves with the scheduler's real time, so scheduled
// notifications fall due as a run goes on. The Android bridge works only while the
// scripted platform is Android, as on a real device.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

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

  void SetPlatform(RuntimePlatform platform) { platform_ = platform; }
  void SetEditor(bool editor) { editor_ = editor; }
  void SetTotalRamMegabytes(int megabytes) { ramMegabytes_ = megabytes; }
  void SetReachability(NetworkReachability reachability) { reachability_ = reachability; }
  // The local time at this moment of the run; later readings move on from it.
  void SetLocalNow(LocalTime now);

 private:
  const HeadlessScheduler& scheduler_;
  RuntimePlatform platform_ = RuntimePlatform::Linux;
  bool editor_ = false;
  int ramMegabytes_ = 4096;
  NetworkReachability reachability_ = NetworkReachability::ViaLocalArea;
  LocalTime start_;  // local time at scheduler time 0
  bool startSet_ = false;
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
