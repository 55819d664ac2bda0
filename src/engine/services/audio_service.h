// Audio playback channels. A channel plays one clip at a time; cues borrow a free
// channel from a fixed pool, so channels are made once and reused, never per cue.
// Playback runs on the real clock: the game's time scale does not slow it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A loaded sound asset. Back ends derive from it to keep their sample data.
struct AudioClip {
  virtual ~AudioClip() = default;
  std::string name;  // the asset name it was loaded by
  float length = 0;  // seconds at pitch 1
};

class AudioChannel {
 public:
  virtual ~AudioChannel() = default;

  virtual void SetClip(std::shared_ptr<const AudioClip> clip) = 0;  // stops what was playing
  virtual void SetLoop(bool loop) = 0;       // repeat the clip until stopped or paused
  virtual void SetPitch(float pitch) = 0;    // playback rate, 1 for normal speed
  virtual void SetVolume(float volume) = 0;  // 0 to 1; takes effect while playing
  virtual void Play() = 0;                   // the clip from its start, paused or not
  virtual void Pause() = 0;                  // keeps the position; no-op when not playing
  virtual void UnPause() = 0;                // resumes where paused; no-op when not paused
  virtual bool IsPlaying() const = 0;        // false when paused, stopped or ended
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;

  // Loads a clip by asset name; throws std::runtime_error naming the asset when missing.
  virtual std::shared_ptr<const AudioClip> LoadClip(std::string_view asset) = 0;
  // A new, silent channel; `name` identifies it in logs and recordings.
  virtual std::unique_ptr<AudioChannel> CreateChannel(std::string_view name) = 0;
};

}  // namespace engine
