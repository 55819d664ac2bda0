// Haptics in the browser: navigator.vibrate with a short pattern per kind, where the browser has
// it (phones' browsers; the browser may still ignore it before the player's first tap). Where it
// has none (desktop browsers, Safari) nothing plays, and the first use says so once.
#pragma once

#include <vector>

#include "backends/web/web_unavailable.h"
#include "engine/services/haptics_service.h"

namespace backends::web {

class WebHaptics : public engine::Haptics {
 public:
  void Play(engine::HapticKind kind) override;

  // The vibration pattern of a kind, in milliseconds, on and off in turn; empty for None.
  static std::vector<int> Pattern(engine::HapticKind kind);

 private:
  UnavailableNotice notice_{"vibration (navigator.vibrate)"};
};

}  // namespace backends::web
