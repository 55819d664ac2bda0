// Headless device: every answer is scripted. The clock starts at a fixed instant (local time
// 2024-01-01 12:00 unless set) and moves with the scheduler's real time, so scheduled
// notifications fall due as a run goes on. The time zone is a scripted UTC offset (0 unless
// set) that may change at given instants, as daylight saving does.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/device_service.h"

namespace backends::headless {

class HeadlessDevice : public engine::Device {
 public:
  explicit HeadlessDevice(const HeadlessScheduler& scheduler) : scheduler_(scheduler) {}

  engine::RuntimePlatform Platform() const override { return platform_; }
  bool IsEditor() const override { return editor_; }
  int TotalRamMegabytes() const override { return ramMegabytes_; }
  engine::NetworkReachability Reachability() const override { return reachability_; }
  engine::LocalTime LocalNow() const override;
  engine::SysTime Now() const override;
  engine::LocalTime ToLocal(engine::SysTime instant) const override;

  void SetPlatform(engine::RuntimePlatform platform) { platform_ = platform; }
  void SetEditor(bool editor) { editor_ = editor; }
  void SetTotalRamMegabytes(int megabytes) { ramMegabytes_ = megabytes; }
  void SetReachability(engine::NetworkReachability reachability) { reachability_ = reachability; }
  // The local time at this moment of the run (in the offset then in force); later readings
  // move on from it.
  void SetLocalNow(engine::LocalTime now);
  // The zone: `offset` east of UTC from the start, or from the instant `from` on.
  void SetUtcOffset(std::chrono::minutes offset) { zone_ = {{engine::SysTime::min(), offset}}; }
  void AddOffsetChange(engine::SysTime from, std::chrono::minutes offset);

 private:
  const HeadlessScheduler& scheduler_;
  engine::RuntimePlatform platform_ = engine::RuntimePlatform::Linux;
  bool editor_ = false;
  int ramMegabytes_ = 4096;
  engine::NetworkReachability reachability_ = engine::NetworkReachability::ViaLocalArea;
  std::chrono::minutes OffsetAt(engine::SysTime instant) const;

  engine::SysTime start_;  // the instant at scheduler time 0
  bool startSet_ = false;
  // (from, offset), sorted by `from`.
  std::vector<std::pair<engine::SysTime, std::chrono::minutes>> zone_{
      {engine::SysTime::min(), std::chrono::minutes(0)}};
};

}  // namespace backends::headless
