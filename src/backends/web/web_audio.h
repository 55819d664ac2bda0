// Sound in the browser through Web Audio: clips are the game's WAV files (read from the module's
// file system, the header checked here, the samples decoded by the browser's decodeAudioData),
// and each channel is one source at a time through its own gain, with pitch as the playback
// rate, looping, pause and resume at the position reached. The page's audio context starts
// suspended (browsers play nothing before a gesture): the glue resumes it at the first press or
// key. While the app is paused (the tab hidden) the context is suspended, so music and cues stop
// where they are and go on when the tab is shown again.
//
// A channel's clock is the context's: while a clip still decodes (a few milliseconds after the
// start) a channel counts it as playing for its length, so cues in the first frames keep their
// timing and only that first sound is not heard.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/services/audio_service.h"

namespace backends::web {

// The length in seconds of a PCM WAV file's samples, from its header; throws
// std::runtime_error naming `name` when it is not a WAV file the browser can play.
float WavSeconds(std::string_view bytes, std::string_view name);

class WebAudioSystem : public engine::AudioSystem {
 public:
  static constexpr std::size_t kMaxClipBytes = 16u << 20;

  std::shared_ptr<const engine::AudioClip> LoadClip(std::string_view asset) override;
  std::unique_ptr<engine::AudioChannel> CreateChannel(std::string_view name) override;

  // The app went to the background (true) or came back: the page's audio stops or goes on.
  void SetAppPaused(bool paused);
};

}  // namespace backends::web
