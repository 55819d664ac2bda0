#include "settings/cue_list.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr int kMaxDepth = 8;

[[noreturn]] void Fail(std::string_view file, const std::string& key, const std::string& what) {
  throw std::runtime_error(std::string(file) + ": " + key + ": " + what);
}

const Json* Field(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void ReadBool(const Json& object, const char* key, bool& out, std::string_view file,
              const std::string& at) {
  const Json* v = Field(object, key);
  if (!v) return;
  if (!v->is_boolean()) Fail(file, at + key, "expected true or false");
  out = v->get<bool>();
}

void ReadInt(const Json& object, const char* key, int32_t& out, std::string_view file,
             const std::string& at) {
  const Json* v = Field(object, key);
  if (!v) return;
  if (!v->is_number_integer()) Fail(file, at + key, "expected a whole number");
  const bool fits = v->is_number_unsigned()
                        ? v->get<std::uint64_t>() <= std::numeric_limits<int32_t>::max()
                        : v->get<std::int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              v->get<std::int64_t>() <= std::numeric_limits<int32_t>::max();
  if (!fits) Fail(file, at + key, "out of the 32-bit range");
  out = v->get<int32_t>();
}

void ReadString(const Json& object, const char* key, std::string& out, std::string_view file,
                const std::string& at) {
  const Json* v = Field(object, key);
  if (!v) return;
  if (!v->is_string()) Fail(file, at + key, "expected a string");
  out = v->get<std::string>();
}

template <typename E, typename ParseFn>
void ReadEnum(const Json& object, const char* key, E& out, ParseFn parse, std::string_view file,
              const std::string& at) {
  const Json* v = Field(object, key);
  if (!v) return;
  if (!v->is_string()) Fail(file, at + key, "expected a member name (a string)");
  const std::string name = v->get<std::string>();
  const std::optional<E> parsed = parse(name);
  if (!parsed) Fail(file, at + key, "unknown name \"" + name + "\"");
  out = *parsed;
}

const Json* ReadList(const Json& doc, const char* key, std::string_view file) {
  const Json* v = Field(doc, key);
  if (!v) return nullptr;
  if (!v->is_array()) Fail(file, key, "expected a list");
  return v;
}

}  // namespace

CueList ParseCueList(std::string_view text, std::string_view file) {
  if (text.size() > kMaxFileBytes) Fail(file, "(document)", "larger than 1 MiB");
  Json doc;
  try {
    doc = Json::parse(text, [&](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxDepth) Fail(file, "(document)", "nested too deeply");
      return true;
    });
  } catch (const Json::exception& e) {
    Fail(file, "(document)", std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) Fail(file, "(document)", "expected an object");

  CueList list;
  ReadBool(doc, "MusicOnAwake", list.MusicOnAwake, file, "");
  if (const Json* settings = ReadList(doc, "settingDatas", file)) {
    for (std::size_t i = 0; i < settings->size(); ++i) {
      const Json& item = (*settings)[i];
      const std::string at = "settingDatas[" + std::to_string(i) + "].";
      if (!item.is_object()) Fail(file, at.substr(0, at.size() - 1), "expected an object");
      SettingData entry;
      ReadString(item, "keyName", entry.keyName, file, at);
      ReadEnum(item, "settingType", entry.settingType, ParseSettingType, file, at);
      ReadInt(item, "defaultValue", entry.defaultValue, file, at);
      list.settingDatas.push_back(std::move(entry));
    }
  }
  if (const Json* cues = ReadList(doc, "AudioDatas", file)) {
    for (std::size_t i = 0; i < cues->size(); ++i) {
      const Json& item = (*cues)[i];
      const std::string at = "AudioDatas[" + std::to_string(i) + "].";
      if (!item.is_object()) Fail(file, at.substr(0, at.size() - 1), "expected an object");
      CueEntry entry;
      ReadBool(item, "IsLoop", entry.IsLoop, file, at);
      if (const Json* v = Field(item, "Volume")) {
        if (!v->is_number()) Fail(file, at + "Volume", "expected a number");
        const double volume = v->get<double>();
        if (!(volume >= 0 && volume <= 1)) Fail(file, at + "Volume", "expected 0 to 1");
        entry.Volume = static_cast<float>(volume);
      }
      ReadString(item, "Clip", entry.Clip, file, at);
      ReadEnum(item, "AudioType", entry.AudioType, ParseAudioType, file, at);
      ReadEnum(item, "Haptic", entry.Haptic, ParseHapticKind, file, at);
      list.AudioDatas.push_back(std::move(entry));
    }
  }
  return list;
}

CueList LoadCueList(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(name + ": cannot be opened");
  std::string text;
  text.resize(kMaxFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw std::runtime_error(name + ": read failed");
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParseCueList(text, name);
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
    if (!entry.Clip.empty()) {
      const std::filesystem::path relative(entry.Clip);
      // The cue list names assets, never places elsewhere on the disk.
      bool inside = relative.is_relative() && !relative.has_root_name();
      for (const auto& part : relative) inside = inside && part != "..";
      if (!inside) Fail(file, key, "\"" + entry.Clip + "\" is not a path inside the assets");
      const std::filesystem::path path = assetsDir / relative;
      std::error_code error;
      if (!std::filesystem::is_regular_file(path, error))
        Fail(file, key, "no file " + path.string());
      try {
        data.Clip = audio.LoadClip(path.string());
      } catch (const std::exception& e) {
        Fail(file, key, e.what());
      }
    }
    out.push_back(std::move(data));
  }
  return out;
}
