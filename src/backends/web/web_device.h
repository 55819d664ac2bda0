// The browser as a device: the platform is Browser (a page reaches no Android or iOS runtime,
// whatever system the browser runs on); memory is navigator.deviceMemory where the
// browser tells it (rounded, at most 8 GB; 0 where it does not); reachability is navigator.onLine
// (false: NotReachable, true: ViaLocalArea, since a page cannot tell carrier data from a local
// network); the clock and the local time are the browser's (its time zone).
#pragma once

#include "engine/services/device_service.h"

namespace backends::web {

class WebDevice : public engine::Device {
 public:
  engine::RuntimePlatform Platform() const override { return engine::RuntimePlatform::Browser; }
  bool IsEditor() const override { return false; }
  int TotalRamMegabytes() const override;
  engine::NetworkReachability Reachability() const override;
  engine::LocalTime LocalNow() const override { return ToLocal(Now()); }
};

}  // namespace backends::web
