// Audio channels over SDL_mixer. Each channel object owns one mixer channel (20 are allocated
// up front, for the settings manager's pool; more are added if more channel objects are
// made). Clips are WAV files decoded into Mix_Chunks when loaded, which the game does while it
// builds its permanent screen, before the first frame.
//
// The mixer runs at 22050 Hz, the rate the game's cues are made at, so loading a clip converts
// mono to stereo and resamples nothing (resampling the cues took longer than the rest of the
// start-up together).
//
// What SDL_mixer cannot do: it has no playback rate, so SetPitch is recorded (pitch()) and
// not heard; a loop setting changed while a clip plays takes effect at the next Play.
//
// App pause silences the channels that are playing and brings back exactly those on resume,
// so a channel that the game paused itself stays paused.
//
// Lifetime: channels and clips share the open mixer, which closes when the last of them and
// the system are gone, so the engine may destroy its channels after the host dropped the
// system. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/services/audio_service.h"

namespace engine {

struct SdlMixer;

class SdlAudioSystem : public AudioSystem {
 public:
  static constexpr int kChannels = 20;

  // Opens the audio device (SDL_AUDIODRIVER picks the driver; "dummy" where there is no sound
  // card). Returns null and sets `error` when it cannot be opened.
  static std::unique_ptr<SdlAudioSystem> Open(std::string* error = nullptr);
  ~SdlAudioSystem() override;

  // `asset` is the clip's file path. Throws std::runtime_error naming it when it cannot be
  // read or decoded.
  std::shared_ptr<const AudioClip> LoadClip(std::string_view asset) override;
  std::unique_ptr<AudioChannel> CreateChannel(std::string_view name) override;

  void SetAppPaused(bool paused);
  int mixerChannels() const;
  std::size_t decodedBytes() const;  // sample data of the clips loaded so far

 private:
  explicit SdlAudioSystem(std::shared_ptr<SdlMixer> mixer);
  std::shared_ptr<SdlMixer> mixer_;
};

class SdlAudioChannel : public AudioChannel {
 public:
  SdlAudioChannel(std::shared_ptr<SdlMixer> mixer, int index, std::string name);
  ~SdlAudioChannel() override;

  void SetClip(std::shared_ptr<const AudioClip> clip) override;
  void SetLoop(bool loop) override { loop_ = loop; }
  void SetPitch(float pitch) override { pitch_ = pitch; }
  void SetVolume(float volume) override;
  void Play() override;
  void Pause() override;
  void UnPause() override;
  bool IsPlaying() const override;

  int mixerIndex() const { return index_; }
  const std::string& name() const { return name_; }
  float pitch() const { return pitch_; }
  float volume() const { return volume_; }
  bool loop() const { return loop_; }

 private:
  std::shared_ptr<SdlMixer> mixer_;
  int index_;
  std::string name_;
  std::shared_ptr<const AudioClip> clip_;
  bool loop_ = false;
  float pitch_ = 1;
  float volume_ = 1;
};

}  // namespace engine
