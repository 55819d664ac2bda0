// The settings manager's scene data as a designer edits it (assets/audio/cues.json):
//
//   {"MusicOnAwake": true,
//    "settingDatas": [{"settingType": "SOUND"}, ...],
//    "AudioDatas": [{"AudioType": "BUTTON_CLICK", "Clip": "audio/click.wav", "Volume": 0.8,
//                    "IsLoop": false, "Haptic": "LightImpact"}, ...]}
//
// Keys are the fields' names; a missing key keeps the field's default. Enumerations are given
// by member name. Clips are paths relative to the assets directory and stay inside it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/audio_service.h"
#include "settings/audio_data.h"
#include "settings/setting_data.h"

// AudioData as written in the file: the clip is still a name.
struct CueEntry {
  bool IsLoop = false;
  float Volume = 1.0f;
  std::string Clip;  // relative to the assets directory; empty for no clip
  ::AudioType AudioType = ::AudioType::NONE;
  engine::HapticKind Haptic = engine::HapticKind::None;
};

struct CueList {
  bool MusicOnAwake = false;
  std::vector<SettingData> settingDatas;
  std::vector<CueEntry> AudioDatas;
};

// Both throw std::runtime_error naming `fileName` and the key at fault.
CueList ParseCueList(std::string_view text, std::string_view fileName);
CueList LoadCueList(const std::filesystem::path& file);

// The file a cue's clip names: its path under `assetsDir`. Returns why it may not be read
// instead when `clip` is not a path inside the assets (absolute, or through "..") or not a
// regular file there (symlinks must stay inside); `path` is set either way once it is known.
std::string CueClipRefusal(const std::filesystem::path& assetsDir, const std::string& clip,
                           std::filesystem::path& path);

// Loads every entry's clip through `audio` (the asset name is the file's path under
// `assetsDir`). Throws std::runtime_error naming `fileName` and the entry when a clip is not a
// file inside the assets directory, or when the audio system cannot load it.
std::vector<AudioData> LoadCues(const std::vector<CueEntry>& entries, engine::AudioSystem& audio,
                                const std::filesystem::path& assetsDir, std::string_view fileName);
