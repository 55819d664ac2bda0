// The desktop as a device: Linux, the machine's memory, the system clock and the process's
// time zone.
#pragma once

#include "engine/services/device_service.h"

namespace engine {

class DesktopDevice : public Device {
 public:
  RuntimePlatform Platform() const override { return RuntimePlatform::Linux; }
  bool IsEditor() const override { return false; }
  int TotalRamMegabytes() const override;
  // No reachability report of its own: the connectivity probes tell.
  NetworkReachability Reachability() const override { return NetworkReachability::ViaLocalArea; }
  LocalTime LocalNow() const override { return ToLocal(Now()); }
};

}  // namespace engine
