/*
 * Names link kinds through one table used in both directions, and opens a kind's address from the
 * scene's list. Open works through Instance, which Awake sets and OnDestroy clears, so a call
 * outside that span does nothing.
 */
#include "util/url_manager.h"


#include "engine/engine.h"
#include "engine/log.h"
#include "settings/setting_manager.h"

namespace {

// Indexed by the enumerator's value, so the order must follow UrlType: RATE_US is 2 and kNames[2].
constexpr std::string_view kNames[] = {
    "NONE",     "JOIN_FACEBOOK",  "RATE_US",         "RATE_US_FEEDBACK",
    "ABOUT_US", "PRIVACY_POLICY", "TERMS_OF_SERVICE"};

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
    // The first match decides: a later entry of the same kind is not tried.
    if (data.url.empty()) return;
    // Sounds even when no opener is bound and only the warning follows.
    SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);
    if (auto* opener = Instance->engine().services().urlOpener) {
      opener->Open(data.url);
    } else {
      engine::Log::Warning("UrlManager: no link opener on this platform");
    }
    return;
  }
}

std::vector<UrlData> DecodeUrlDatas(const engine::DataJson& list, std::string_view where,
                                    const std::string& key) {
  std::vector<UrlData> out;
  engine::DecodeRecordAt(list, out, where, key, engine::RecordNulls::Refused);
  return out;
}
