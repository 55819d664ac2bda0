/*
 * Names the link kinds through one table, in both directions, and opens a link by its kind. Awake
 * publishes the component in the static Instance and Open reads the list through it, so calls
 * before Awake or after OnDestroy do nothing. DecodeUrlDatas builds such a list from JSON and
 * refuses nulls in it.
 */
#include "util/url_manager.h"

#include "engine/engine.h"
#include "engine/enum_names.h"
#include "engine/log.h"
#include "settings/setting_manager.h"

namespace {

constexpr engine::NameTable<UrlType, 7> kNames{{
    {UrlType::NONE, "NONE"},
    {UrlType::JOIN_FACEBOOK, "JOIN_FACEBOOK"},
    {UrlType::RATE_US, "RATE_US"},
    {UrlType::RATE_US_FEEDBACK, "RATE_US_FEEDBACK"},
    {UrlType::ABOUT_US, "ABOUT_US"},
    {UrlType::PRIVACY_POLICY, "PRIVACY_POLICY"},
    {UrlType::TERMS_OF_SERVICE, "TERMS_OF_SERVICE"},
}};

}  // namespace

std::string_view EnumName(UrlType value) { return engine::NameOf(kNames, value); }

std::optional<UrlType> ParseUrlType(std::string_view name) {
  return engine::MemberNamed(kNames, name);
}

void UrlManager::Awake() { Instance = this; }

void UrlManager::OnDestroy() {
  // A newer UrlManager may already hold Instance; clearing it unconditionally would cut that one
  // off.
  if (Instance == this) Instance = nullptr;
}

void UrlManager::Open(UrlType type) {
  if (Instance == nullptr) return;
  for (const UrlData& data : Instance->OpenUrlDatas) {
    if (data.type != type) continue;
    if (data.url.empty()) return;
    // Played before the opener is looked up, so the click is heard even where the platform has
    // none.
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
