// SettingToggle: one on/off switch of the lobby, bound to a setting of the SettingManager.
//
// The switch shows the stored value when it starts (the manager's load event is raised once,
// at the manager's start, usually long before a lobby comes up, so the switch reads the store
// itself) and follows OnSettingValueLoaded from then on. A click flips the value through
// SettingManager::UpdateSettingData and shows what the store then holds, so a setting that
// the manager does not keep shows off and stays off.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/ui.h"
#include "settings/setting_types.h"

class SettingToggle : public engine::Component {
 public:
  // Scene data.
  SettingType settingType = SettingType::NONE;
  engine::Button* button = nullptr;     // flips the setting; in this node's subtree
  engine::Image* stateImage = nullptr;  // shows onSprite or offSprite
  engine::Text* stateText = nullptr;    // "ON" or "OFF"
  engine::Sprite onSprite;
  engine::Sprite offSprite;

  bool isOn() const { return isOn_; }

  // Flips the setting, stores it and shows it.
  void Toggle();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnSettingValueLoaded(SettingType type, bool value);
  void Show(bool on);
  static bool StoredValue(SettingType type);

  engine::Connection onLoaded_;
  bool isOn_ = false;
};
