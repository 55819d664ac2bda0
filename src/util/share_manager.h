// ShareManager: holds the texts that a share action sends (scene data, assets/links.json).
// It has no operations: a share action reads ShareManager::Instance->shareData.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/json_record.h"

struct ShareData {
  std::string subject;
  std::string message;
  std::string url;

  // Decodes {"subject":..,"message":..,"url":..}; missing keys stay empty, anything else
  // throws engine::DataError naming `where` and `key`.
  static ShareData FromJson(const engine::DataJson& json, std::string_view where,
                            const std::string& key);
};
ONESTROKE_RECORD(ShareData, subject, message, url)

class ShareManager : public engine::Component {
 public:
  static inline ShareManager* Instance = nullptr;

  ShareData shareData;  // scene data

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};
