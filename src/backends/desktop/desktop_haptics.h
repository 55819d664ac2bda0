// Haptics on the desktop, which has no vibration motor.
// Says once that it is not available (unavailable.h) and answers as a platform without
// it would.
#pragma once

#include "backends/desktop/unavailable.h"
#include "engine/services/haptics_service.h"

namespace backends::desktop {

// Plays nothing.
class DesktopHaptics : public engine::Haptics {
 public:
  void Play(engine::HapticKind kind) override;

 private:
  UnavailableNotice notice_{"haptics"};
};

}  // namespace backends::desktop
