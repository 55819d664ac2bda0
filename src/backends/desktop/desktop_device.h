// The desktop computer as the game asks about it: the platform it was built for, the
// machine's memory and the local wall-clock time. It cannot tell real reachability yet, so it
// reports the local network as reachable and says so once; a connectivity check can replace
// this class without touching the rest of the set.
#pragma once

#include "backends/desktop/unavailable.h"
#include "engine/services/device_service.h"

namespace backends::desktop {

class DesktopDevice : public engine::Device {
 public:
  engine::RuntimePlatform Platform() const override;
  bool IsEditor() const override { return false; }  // the level editor is the game itself
  int TotalRamMegabytes() const override;           // 0 when the system does not say
  engine::NetworkReachability Reachability() const override;
  engine::LocalTime LocalNow() const override;

 private:
  mutable UnavailableNotice reachability_{"a network reachability report"};
};

}  // namespace backends::desktop
