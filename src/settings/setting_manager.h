// SettingManager: the player's sound, music and vibration switches, the sound cues on a fixed
// pool of 20 playback channels, the background music on one of them, and a haptic with every
// cue while vibration is on. It lives on the permanent screen for the whole run.
//
// When created it also sets the app-wide runtime options: 60 frames per second, no screen
// sleep, a single pointer (the drawing input relies on it) and room for the tweens.
//
// Music and settings: the music is started whatever the sound switch says; the music switch
// only sets its volume (0 when off), it never stops or pauses it. Channels are made once at
// start and never destroyed; a cue borrows the first channel that is not playing (a paused one
// counts as free, so a cue may take over the paused music's channel; resuming the music then
// resumes whatever that channel holds). With all 20 busy a cue is skipped; its haptic plays.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/enum_names.h"
#include "engine/event.h"
#include "settings/audio_data.h"
#include "settings/setting_data.h"
#include "settings/setting_types.h"

// The component on each "AudioSource_<i>" node: it owns that node's playback channel.
class AudioSource : public engine::Component {
 public:
  std::unique_ptr<engine::AudioChannel> channel;
};

// What the manager just did to one of its channels, for tools that follow the sound (the bot
// driver); the game itself never listens.
struct ChannelReport {
  enum class Op { Play, Pause, Resume, Volume };
  Op op = Op::Play;
  int channel = 0;                  // index in Channels
  AudioType cue = AudioType::NONE;  // the cue last started on that channel
  bool loop = false;                // Play
  float volume = 0;                 // Play, Volume
  float pitch = 1;                  // Play
};

inline std::string_view EnumName(ChannelReport::Op value) {  // "Volume"
  using Op = ChannelReport::Op;
  constexpr engine::NameTable<Op, 4> kNames{
      {{Op::Play, "Play"}, {Op::Pause, "Pause"}, {Op::Resume, "Resume"}, {Op::Volume, "Volume"}}};
  return engine::NameOf(kNames, value);
}

class SettingManager : public engine::Component {
 private:
  static inline engine::Event<SettingType, bool> settingValueLoaded_;
  static inline engine::Event<const ChannelReport&> channelReport_;

 public:
  static constexpr int kChannelCount = 20;

  static inline SettingManager* Instance = nullptr;

  // Scene data.
  bool MusicOnAwake = false;
  std::vector<SettingData> settingDatas;
  std::vector<engine::AudioChannel*> Channels;  // 20 after start, in order AudioSource_0..19
  std::vector<AudioData> AudioDatas;
  std::size_t tweenCapacity = 9999;  // tweens reserved at creation

  // Raised once per setting entry at start, with the value loaded from the store.
  static constexpr engine::Sink<SettingType, bool> OnSettingValueLoaded{settingValueLoaded_};
  static constexpr engine::Sink<const ChannelReport&> OnChannelReport{channelReport_};

  // Plays a cue (pitch 1 for normal speed); nothing without a manager.
  static void Play(AudioType audioType, float pitch);
  // Stores a setting and applies it (the music's volume for MUSIC). Does not raise
  // OnSettingValueLoaded.
  static void UpdateSettingData(SettingType settingType, bool isOn);

  // Pause and resume the channel that last played the music; both act on Instance.
  void PauseAudio();
  void ResumeAudio();

  engine::AudioChannel* GetChannel() const;      // first not playing; null when all 20 play
  AudioData* GetAudioData(AudioType audioType);  // first entry with that cue; null for none

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void AudioPlay(AudioType audioType, float pitch);
  bool IsOn(SettingType settingType);
  SettingData* FindSetting(SettingType settingType);
  int ChannelIndex(const engine::AudioChannel* channel) const;  // -1 when not ours
  void Report(ChannelReport::Op op, const AudioData& entry, float volume, float pitch);

  std::vector<AudioType> channelCues_;  // per channel: the cue last started on it
};
