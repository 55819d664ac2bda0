// UrlManager: opens the app's outside links by kind (social page, store rating page,
// feedback, about, privacy policy, terms of service), with a click sound.
//
// The list is scene data (assets/links.json). The platform's opener decides what it will
// hand to the system: only http and https addresses, whatever the list says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/json_record.h"

enum class UrlType : int32_t {
  NONE = 0,
  JOIN_FACEBOOK = 1,
  RATE_US = 2,
  RATE_US_FEEDBACK = 3,
  ABOUT_US = 4,
  PRIVACY_POLICY = 5,
  TERMS_OF_SERVICE = 6,
};

std::string_view EnumName(UrlType value);  // "RATE_US"; empty for a value without a name
std::optional<UrlType> ParseUrlType(std::string_view name);

struct UrlData {
  UrlType type = UrlType::NONE;
  std::string url;  // empty: the link is not offered
};

class UrlManager : public engine::Component {
 public:
  static inline UrlManager* Instance = nullptr;

  std::vector<UrlData> OpenUrlDatas;  // scene data

  // Takes the first entry of that kind; when its address is not empty, plays BUTTON_CLICK
  // and hands the address to the platform's opener. No entry, an empty address or no
  // UrlManager in the scene: nothing, not even the sound.
  static void Open(UrlType type);

  void Awake() override;
  void OnDestroy() override;
};

ONESTROKE_RECORD_ENUM(UrlType, "link kind", ParseUrlType, EnumName,
                      "JOIN_FACEBOOK ... TERMS_OF_SERVICE")
ONESTROKE_RECORD(UrlData, type, url)

// Decodes a list of {"type":"RATE_US","url":"https://..."} (a type is a member name or its
// number). Missing keys keep the defaults; anything else throws engine::DataError naming
// `where` and `key`.
std::vector<UrlData> DecodeUrlDatas(const engine::DataJson& list, std::string_view where,
                                    const std::string& key);
