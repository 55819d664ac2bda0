// Headless audio: no sound card, but channels keep the state a player would
// hear (clip, position, volume) and run on the real clock given to Advance, so a cue stops
// "playing" when its clip would have ended. Clips are not decoded: each asset has a scripted
// length (1 s unless set; a .wav file on disk has the length its header gives). Every call
// is recorded, in order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/audio_service.h"

namespace backends::headless {

enum class AudioOp { SetClip, SetLoop, SetPitch, SetVolume, Play, Pause, UnPause };

struct AudioCall {
  std::string channel;  // the channel's name
  AudioOp op;
  float value = 0;   // loop (0 or 1), pitch or volume
  std::string clip;  // for SetClip; empty for no clip
};

class HeadlessAudioChannel;

class HeadlessAudioSystem : public engine::AudioSystem {
 public:
  HeadlessAudioSystem();
  ~HeadlessAudioSystem() override;

  std::shared_ptr<const engine::AudioClip> LoadClip(std::string_view asset) override;
  std::unique_ptr<engine::AudioChannel> CreateChannel(std::string_view name) override;

  // Scripting.
  void SetClipLength(std::string asset, float seconds);
  void SetMissing(std::string asset);  // LoadClip of it throws
  // Main thread, once per frame: plays every live channel for `realDelta` seconds.
  void Advance(float realDelta);

  // Inspection.
  std::vector<AudioCall> Calls() const;
  HeadlessAudioChannel* Channel(std::string_view name) const;  // null when none lives
  std::vector<HeadlessAudioChannel*> Channels() const;         // in creation order

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

class HeadlessAudioChannel : public engine::AudioChannel {
 public:
  HeadlessAudioChannel(std::shared_ptr<HeadlessAudioSystem::Shared> shared, std::string name);
  ~HeadlessAudioChannel() override;

  void SetClip(std::shared_ptr<const engine::AudioClip> clip) override;
  void SetLoop(bool loop) override;
  void SetPitch(float pitch) override;
  void SetVolume(float volume) override;
  void Play() override;
  void Pause() override;
  void UnPause() override;
  bool IsPlaying() const override;

  const std::string& name() const { return name_; }
  const engine::AudioClip* clip() const { return clip_.get(); }
  bool loop() const { return loop_; }
  float pitch() const { return pitch_; }
  float volume() const { return volume_; }
  bool paused() const { return paused_; }
  double position() const { return position_; }  // seconds into the clip

  void Advance(float realDelta);

 private:
  void Record(AudioOp op, float value, std::string clip = {});

  std::shared_ptr<HeadlessAudioSystem::Shared> shared_;
  std::string name_;
  std::shared_ptr<const engine::AudioClip> clip_;
  bool loop_ = false;
  float pitch_ = 1;
  float volume_ = 1;
  bool playing_ = false;  // started and not ended; may be paused
  bool paused_ = false;
  double position_ = 0;
};

}  // namespace backends::headless
