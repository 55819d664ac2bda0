// The sound system of a desktop run without a sound device.
// Says once that it is not available (unavailable.h) and answers as a platform without
// it would.
#pragma once

#include <memory>
#include <string_view>

#include "backends/desktop/unavailable.h"
#include "engine/services/audio_service.h"

namespace backends::desktop {

// The sound system of a run without a sound device: clips load by name with no samples,
// channels keep their settings and never play.
class DesktopSilentAudio : public engine::AudioSystem {
 public:
  std::shared_ptr<const engine::AudioClip> LoadClip(std::string_view asset) override;
  std::unique_ptr<engine::AudioChannel> CreateChannel(std::string_view name) override;

 private:
  UnavailableNotice notice_{"sound"};
};

}  // namespace backends::desktop
