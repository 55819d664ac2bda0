/*
 * Plays sound cues on a pool of channels and applies the player's stored switches to them. The
 * static entry points go through Instance, which Awake sets, so they do nothing before that. Start
 * builds the pool first, then starts the music, then loads the settings. A cue is looked up by
 * type, given a free channel, played, and passed to Report, which remembers what each channel
 * holds and tells listeners.
 */
#include "settings/setting_manager.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/tween.h"

void SettingManager::Awake() {
  Instance = this;
  // There is no vertical sync switch in the engine: the back end paces frames to the target.
  engine::Engine& e = engine();
  e.app().targetFrameRate = 60;
  e.app().sleepTimeout = engine::SleepTimeout::NeverSleep;
  e.input().multiTouchEnabled = false;
  e.tweens().SetCapacity(tweenCapacity);
}

void SettingManager::OnDestroy() {
  // Clears the pointer only if it still names this manager, so destroying an older one leaves a
  // newer one registered.
  if (Instance == this) Instance = nullptr;
}

void SettingManager::Start() {
  engine::AudioSystem* audio = engine().services().audio;
  if (audio == nullptr) {
    engine::Log::Warning("SettingManager: no audio service, sound cues stay silent");
  } else {
    Channels.reserve(kChannelCount);
    // Kept the same length as Channels, since Report uses one index for both.
    channelCues_.assign(kChannelCount, AudioType::NONE);
    for (int i = 0; i < kChannelCount; ++i) {
      const std::string name = "AudioSource_" + std::to_string(i);
      engine::Node& child = node().CreateChild(name);
      auto& source = child.AddComponent<AudioSource>();
      source.channel = audio->CreateChannel(name);
      // The list only borrows the pointer; the AudioSource component on the child node owns the
      // channel.
      Channels.push_back(source.channel.get());
    }
  }

  // The music starts before the settings are loaded: until then the entries hold the keys
  // the scene data gave them, and the MUSIC entry below sets the volume again for its key.
  if (MusicOnAwake) Play(AudioType::BACKGROUND, 1.0f);

  engine::Preferences& prefs = engine().prefs();
  for (SettingData& entry : settingDatas) {
    // Must come before the first read, which uses the new key. With nothing stored yet, vibration
    // starts off and the other settings start on.
    entry.UpdateKey(entry.settingType != SettingType::VIBRATION);
    if (!settingValueLoaded_.Empty())
      settingValueLoaded_.Raise(entry.settingType, entry.IsOn(prefs));
    // Writing back what was read makes every setting stored after the first start.
    UpdateSettingData(entry.settingType, entry.IsOn(prefs));
  }
}

void SettingManager::Play(AudioType audioType, float pitch) {
  if (Instance != nullptr) Instance->AudioPlay(audioType, pitch);
}

void SettingManager::UpdateSettingData(SettingType settingType, bool isOn) {
  if (Instance == nullptr) return;
  SettingData* entry = Instance->FindSetting(settingType);
  if (entry == nullptr) return;
  entry->SetIsOn(Instance->engine().prefs(), isOn);
  if (settingType != SettingType::MUSIC) return;
  AudioData* music = Instance->GetAudioData(AudioType::BACKGROUND);
  if (music == nullptr || music->Channel == nullptr) return;
  // The music keeps playing at volume 0: the switch never stops or pauses it.
  const float volume = isOn ? music->Volume : 0.0f;
  // Changes the channel's volume and leaves the entry's Volume field alone, so a cue authored at
  // 0.8 goes to 0 when switched off and back to 0.8 when switched on.
  music->SetVolume(volume);
  Instance->Report(ChannelReport::Op::Volume, *music, volume, 1);
}

void SettingManager::PauseAudio() {
  if (Instance == nullptr) return;
  AudioData* music = Instance->GetAudioData(AudioType::BACKGROUND);
  if (music == nullptr || music->Channel == nullptr) return;
  music->Channel->Pause();
  Instance->Report(ChannelReport::Op::Pause, *music, 0, 1);
}

void SettingManager::ResumeAudio() {
  if (Instance == nullptr) return;
  AudioData* music = Instance->GetAudioData(AudioType::BACKGROUND);
  if (music == nullptr || music->Channel == nullptr) return;
  music->Channel->UnPause();
  Instance->Report(ChannelReport::Op::Resume, *music, 0, 1);
}

// Only looks for a channel and reserves nothing: until the caller starts playback, a second call
// returns the same one.
engine::AudioChannel* SettingManager::GetChannel() const {
  for (engine::AudioChannel* channel : Channels)
    if (!channel->IsPlaying()) return channel;
  return nullptr;
}

AudioData* SettingManager::GetAudioData(AudioType audioType) {
  for (AudioData& entry : AudioDatas)
    if (entry.AudioType == audioType) return &entry;
  return nullptr;
}

void SettingManager::AudioPlay(AudioType audioType, float pitch) {
  AudioData* entry = GetAudioData(audioType);
  if (entry == nullptr) return;
  if (audioType == AudioType::BACKGROUND) {
    // The music starts whatever the sound switch says; the music switch decides whether it
    // is heard.
    entry->SetChannel(GetChannel());
    // Play sets the channel to the entry's full volume, so the music switch has to be applied
    // after it; the other way round, switched-off music would be heard.
    entry->Play(pitch);
    Report(ChannelReport::Op::Play, *entry, entry->Volume, pitch);
    const float volume = IsOn(SettingType::MUSIC) ? entry->Volume : 0.0f;
    entry->SetVolume(volume);
    Report(ChannelReport::Op::Volume, *entry, volume, pitch);
  } else if (IsOn(SettingType::SOUND)) {
    entry->SetChannel(GetChannel());  // none when all are busy: the cue is skipped
    // With no channel, Play returns at once and Report finds no index, so neither needs a check
    // here.
    entry->Play(pitch);
    Report(ChannelReport::Op::Play, *entry, entry->Volume, pitch);
  }
  if (IsOn(SettingType::VIBRATION)) {
    if (engine::Haptics* haptics = engine().services().haptics) haptics->Play(entry->Haptic);
  }
}

bool SettingManager::IsOn(SettingType settingType) {
  if (Instance == nullptr) return false;
  SettingData* entry = Instance->FindSetting(settingType);
  // A setting with no entry in the list counts as off, whatever the store holds.
  return entry != nullptr && entry->IsOn(Instance->engine().prefs());
}

SettingData* SettingManager::FindSetting(SettingType settingType) {
  for (SettingData& entry : settingDatas)
    if (entry.settingType == settingType) return &entry;
  return nullptr;
}

int SettingManager::ChannelIndex(const engine::AudioChannel* channel) const {
  for (std::size_t i = 0; i < Channels.size(); ++i)
    if (Channels[i] == channel) return static_cast<int>(i);
  return -1;
}

void SettingManager::Report(ChannelReport::Op op, const AudioData& entry, float volume,
                            float pitch) {
  const int index = ChannelIndex(entry.Channel);
  if (index < 0) return;
  // Recorded even when nobody listens, so a listener that joins later still gets the right cue for
  // each channel.
  if (op == ChannelReport::Op::Play)
    channelCues_[static_cast<std::size_t>(index)] = entry.AudioType;
  if (channelReport_.Empty()) return;
  ChannelReport report;
  report.op = op;
  report.channel = index;
  // Taken from the channel, not the entry: if BUTTON_CLICK took over the paused music's channel,
  // resuming the music reports BUTTON_CLICK.
  report.cue = channelCues_[static_cast<std::size_t>(index)];
  report.loop = entry.IsLoop;
  report.volume = volume;
  report.pitch = pitch;
  channelReport_.Raise(report);
}
