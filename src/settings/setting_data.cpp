/*
 * Keeps one switch in the preferences store as 1 or 0; each access also refreshes m_IsOn, so
 * lastValue() needs no store.
 */
#include "settings/setting_data.h"

#include "engine/preferences.h"

bool SettingData::IsOn(const engine::Preferences& prefs) {
  m_IsOn = prefs.GetInt(keyName, defaultValue) == 1;
  return m_IsOn;
}

void SettingData::SetIsOn(engine::Preferences& prefs, bool isOn) {
  m_IsOn = isOn;
  prefs.SetInt(keyName, isOn ? 1 : 0);
}

void SettingData::UpdateKey(bool isOn) {
  keyName = "setting_data_" + LowerName(settingType);
  defaultValue = isOn ? 1 : 0;
}
