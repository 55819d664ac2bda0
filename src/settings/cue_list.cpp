/*
 * Turns the cue file into playable cues in two stages. LoadCueList reads the text under a size
 * cap, and ParseCueList decodes it and checks the volumes, neither touching a clip. LoadCues then
 * resolves each clip name through CueClipRefusal and has the audio system load it. A failure in
 * either stage throws, so the caller gets a whole list or none.
 */
#include "settings/cue_list.h"

#include <cmath>
#include <stdexcept>

#include "engine/json_record.h"
#include "engine/outside_data.h"

// Enumerations are given by member name only.
ONESTROKE_RECORD_ENUM(SettingType, "setting type", ParseSettingType)
ONESTROKE_RECORD_ENUM(AudioType, "audio type", ParseAudioType)
namespace engine {
ONESTROKE_RECORD_ENUM(HapticKind, "haptic kind", ParseHapticKind)
}  // namespace engine

ONESTROKE_RECORD(SettingData, keyName, settingType, defaultValue)
ONESTROKE_RECORD(CueEntry, IsLoop, Volume, Clip, AudioType, Haptic)
ONESTROKE_RECORD(CueList, MusicOnAwake, settingDatas, AudioDatas)

namespace {

// The file is a few kilobytes and three levels deep; anything far beyond is not ours.
constexpr engine::JsonLimits kLimits{1 << 20, 8};

[[noreturn]] void Fail(std::string_view file, const std::string& key, const std::string& what) {
  throw engine::DataError(engine::JsonFault(file, key, what));
}

}  // namespace

CueList ParseCueList(std::string_view text, std::string_view file) {
  CueList list;
  engine::DecodeRecord(engine::ParseJson(text, file, kLimits), list, file);
  for (std::size_t i = 0; i < list.AudioDatas.size(); ++i) {
    const float volume = list.AudioDatas[i].Volume;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // along with -0.1 or 1.5.
    if (!(volume >= 0 && volume <= 1))
      Fail(file, "AudioDatas[" + std::to_string(i) + "].Volume", "expected 0 to 1");
  }
  return list;
}

CueList LoadCueList(const std::filesystem::path& file) {
  return ParseCueList(engine::ReadFileCapped(file, kLimits.maxBytes), file.string());
}

std::string CueClipRefusal(const std::filesystem::path& assetsDir, const std::string& clip,
                           std::filesystem::path& path) {
  const std::filesystem::path relative(clip);
  // The cue list names assets, never places elsewhere on the disk.
  bool inside = relative.is_relative() && !relative.has_root_name();
  // Whole path parts are compared: "audio/../click.wav" is refused although it would end up
  // inside, while "a..b.wav" passes.
  for (const auto& part : relative) inside = inside && part != "..";
  if (!inside) return "\"" + clip + "\" is not a path inside the assets";
  path = assetsDir / relative;
  try {
    // The tests above see only the text of the path; this one looks at the disk, where a symlink
    // could still lead elsewhere.
    engine::CheckFileInside(assetsDir, path);  // a regular file, symlinks kept inside
  } catch (const engine::FileError& e) {
    return e.missing() ? "no file " + path.string() : e.what();
  }
  return {};
}

std::vector<AudioData> LoadCues(const std::vector<CueEntry>& entries, engine::AudioSystem& audio,
                                const std::filesystem::path& assetsDir, std::string_view file) {
  std::vector<AudioData> out;
  out.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CueEntry& entry = entries[i];
    const std::string key = "AudioDatas[" + std::to_string(i) + "].Clip";
    AudioData data;
    data.IsLoop = entry.IsLoop;
    data.Volume = entry.Volume;
    data.AudioType = entry.AudioType;
    data.Haptic = entry.Haptic;
    // An entry without a clip keeps a null Clip but still takes its place in the result, so out[i]
    // always belongs to entries[i].
    if (!entry.Clip.empty()) {
      std::filesystem::path path;
      if (const std::string why = CueClipRefusal(assetsDir, entry.Clip, path); !why.empty())
        Fail(file, key, why);
      try {
        data.Clip = audio.LoadClip(path.string());
      } catch (const std::exception& e) {
        // Rethrown under the entry's key, AudioDatas[2].Clip for the third one, since the audio
        // system is given only the path.
        Fail(file, key, e.what());
      }
    }
    out.push_back(std::move(data));
  }
  return out;
}
