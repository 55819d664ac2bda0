// SettingData: one on/off setting kept in the preferences store under its key.
//
// The value lives only in the store: every read goes to it (on means the stored integer is
// exactly 1, so a stray 2 reads as off) and every write commits at once through PrefsSave, so
// a refused write keeps the new value in the store's memory and tells the player.
// m_IsOn mirrors the last access. The manager replaces the key and the default at start (UpdateKey), whatever
// the scene data held.
#pragma once

#include <cstdint>
#include <string>

#include "settings/setting_types.h"

namespace engine {
class Preferences;
}

class SettingData {
 public:
  std::string keyName;
  SettingType settingType = SettingType::NONE;
  int32_t defaultValue = 0;  // assumed when nothing is stored under keyName

  // Read: the stored integer (or defaultValue) is exactly 1. Also sets m_IsOn.
  bool IsOn(const engine::Preferences& prefs);
  // Write: sets m_IsOn and stores 1 or 0 under keyName before returning (a refused write:
  // util/prefs_save.h).
  void SetIsOn(engine::Preferences& prefs, bool isOn);

  // keyName = "setting_data_" + the lower-case type name; defaultValue = isOn ? 1 : 0.
  void UpdateKey(bool isOn);

  bool lastValue() const { return m_IsOn; }  // the value last read or written

 private:
  bool m_IsOn = false;
};
