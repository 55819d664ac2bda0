#include "util/url_manager.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/log.h"
#include "settings/setting_manager.h"

namespace {

constexpr std::string_view kNames[] = {
    "NONE",     "JOIN_FACEBOOK",  "RATE_US",         "RATE_US_FEEDBACK",
    "ABOUT_US", "PRIVACY_POLICY", "TERMS_OF_SERVICE"};

[[noreturn]] void Fail(std::string_view where, const std::string& key, std::string_view what) {
  throw std::runtime_error(std::string(where) + ": key \"" + key + "\": " + std::string(what));
}

}  // namespace

std::string_view EnumName(UrlType value) {
  const auto i = static_cast<int32_t>(value);
  return i >= 0 && i < static_cast<int32_t>(std::size(kNames)) ? kNames[i] : "";
}

std::optional<UrlType> ParseUrlType(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) return static_cast<UrlType>(i);
  return std::nullopt;
}

void UrlManager::Awake() { Instance = this; }

void UrlManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void UrlManager::Open(UrlType type) {
  if (Instance == nullptr) return;
  for (const UrlData& data : Instance->OpenUrlDatas) {
    if (data.type != type) continue;
    if (data.url.empty()) return;
    SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);
    if (auto* opener = Instance->engine().services().urlOpener) {
      opener->Open(data.url);
    } else {
      engine::Log::Warning("UrlManager: no link opener on this platform");
    }
    return;
  }
}

std::vector<UrlData> DecodeUrlDatas(const nlohmann::json& list, std::string_view where,
                                    const std::string& key) {
  if (!list.is_array()) Fail(where, key, "expected a list");
  std::vector<UrlData> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = key + "[" + std::to_string(i) + "]";
    const auto& entry = list[i];
    if (!entry.is_object()) Fail(where, at, "expected an object");
    UrlData data;
    if (entry.contains("type")) {
      const auto& t = entry["type"];
      if (t.is_string()) {
        auto parsed = ParseUrlType(t.get<std::string>());
        if (!parsed)
          Fail(where, at + ".type", "unknown link kind \"" + t.get<std::string>() + "\"");
        data.type = *parsed;
      } else if (t.is_number_integer() && t.get<std::int64_t>() >= 0 &&
                 t.get<std::int64_t>() < static_cast<std::int64_t>(std::size(kNames))) {
        data.type = static_cast<UrlType>(t.get<std::int64_t>());
      } else {
        Fail(where, at + ".type", "expected a link kind (JOIN_FACEBOOK ... TERMS_OF_SERVICE)");
      }
    }
    if (entry.contains("url")) {
      if (!entry["url"].is_string()) Fail(where, at + ".url", "expected a text");
      data.url = entry["url"].get<std::string>();
    }
    out.push_back(std::move(data));
  }
  return out;
}
