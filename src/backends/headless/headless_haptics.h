// Headless haptics: every request is recorded, in order.
#pragma once

#include <vector>

#include "engine/services/haptics_service.h"

namespace backends::headless {

class HeadlessHaptics : public engine::Haptics {
 public:
  void Play(engine::HapticKind kind) override { played_.push_back(kind); }
  const std::vector<engine::HapticKind>& Played() const { return played_; }  // None included

 private:
  std::vector<engine::HapticKind> played_;
};

}  // namespace backends::headless
