/*
 * Keeps the switch's picture, text and isOn_ in step with one stored setting. Start, Toggle and
 * the load event all end in Show, which alone assigns isOn_; the first two take the value from
 * StoredValue, while the event brings its own.
 */
#include "ui/setting_toggle.h"

#include "engine/engine.h"
#include "settings/setting_manager.h"

namespace {
using LoadedListener = engine::Event<SettingType, bool>::Listener;
using ClickListener = engine::Event<>::Listener;
}  // namespace

void SettingToggle::Awake() {
  // Connected before Start reads the store, so a value loaded between the two still reaches the
  // switch.
  onLoaded_ = engine::Connection(SettingManager::OnSettingValueLoaded,
                                 LoadedListener::Bind<&SettingToggle::OnSettingValueLoaded>(this));
  if (button) button->onClick.Subscribe(ClickListener::Bind<&SettingToggle::Toggle>(this));
}

void SettingToggle::Start() { Show(StoredValue(settingType)); }

void SettingToggle::OnDestroy() {
  onLoaded_.Reset();
  // The button lies in this component's subtree, so it is already gone (children are
  // destroyed before their parent's components) and its listeners with it.
}

void SettingToggle::Toggle() {
  SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);
  SettingManager::UpdateSettingData(settingType, !isOn_);
  Show(StoredValue(settingType));
}

void SettingToggle::OnSettingValueLoaded(SettingType type, bool value) {
  // The event names the setting it is about; values of other settings must not change this switch.
  if (type == settingType) Show(value);
}

bool SettingToggle::StoredValue(SettingType type) {
  SettingManager* manager = SettingManager::Instance;
  // A missing manager reads as off, the same as a setting without an entry.
  if (!manager) return false;
  for (SettingData& entry : manager->settingDatas)
    if (entry.settingType == type) return entry.IsOn(manager->engine().prefs());
  return false;
}

void SettingToggle::Show(bool on) {
  isOn_ = on;
  if (stateImage) stateImage->sprite = on ? onSprite : offSprite;
  if (stateText) stateText->text = on ? "ON" : "OFF";
}
