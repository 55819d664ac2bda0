// AudioData: one sound cue of the cue list, and the channel that last played it.
//
// The channel is borrowed from the settings manager's pool each time the cue plays; the
// entry keeps pointing at it afterwards, even once another cue has taken it over, because
// that is how the music is paused and resumed later. Channels belong to the manager's
// nodes and live as long as the manager, so the pointer never dangles while the manager runs.
#pragma once

#include <memory>

#include "engine/services/audio_service.h"
#include "engine/services/haptics_service.h"
#include "settings/setting_types.h"

struct AudioData {
  bool IsLoop = false;
  float Volume = 1.0f;                            // 0 to 1
  std::shared_ptr<const engine::AudioClip> Clip;  // set in the scene data
  ::AudioType AudioType = ::AudioType::NONE;
  engine::HapticKind Haptic = engine::HapticKind::None;
  engine::AudioChannel* Channel = nullptr;  // the channel that last played it; none until then

  void SetChannel(engine::AudioChannel* channel) { Channel = channel; }
  // Without a channel nothing happens; otherwise the channel plays Clip from its start with
  // this entry's loop and volume at `pitch`.
  void Play(float pitch);
  void SetVolume(float volume);  // on the channel, when there is one
};
