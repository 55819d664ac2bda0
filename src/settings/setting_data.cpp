/*
 * Keeps one switch as an integer in the preferences store; UpdateKey changes where both accessors
 * look, so a value written under an earlier key is left behind.
 */
#include "settings/setting_data.h"

#include "engine/preferences.h"
#include "util/prefs_save.h"

bool SettingData::IsOn(const engine::Preferences& prefs) {
  m_IsOn = prefs.GetInt(keyName, defaultValue) == 1;
  return m_IsOn;
}

void SettingData::SetIsOn(engine::Preferences& prefs, bool isOn) {
  m_IsOn = isOn;
  PrefsSave::Write(prefs, keyName, isOn ? 1 : 0);  // a refused write keeps the choice in memory
}

void SettingData::UpdateKey(bool isOn) {
  keyName = "setting_data_" + LowerName(settingType);
  defaultValue = isOn ? 1 : 0;
}
