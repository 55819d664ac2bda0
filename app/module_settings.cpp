// Settings, sound and haptics, and the shake detector, on the permanent screen.
//
// The settings manager's scene data (switches, cue list, music on start) comes from
// assets/audio/cues.json. The bot driver sees what a player would hear and feel: every channel
// operation of the manager, every haptic the service is asked for, and every shake.
#include <cmath>
#include <memory>
#include <string>

#include "bot_driver.h"
#include "engine/node.h"
#include "engine/preferences.h"
#include "hub/hub_types.h"
#include "modules.h"
#include "settings/cue_list.h"
#include "settings/setting_manager.h"
#include "util/shake_detector.h"

namespace app {

namespace {

// Floats in events are rounded to six decimals, so 0.8 reads 0.8 and not 0.800000011920929.
double Rounded(float value) { return std::round(static_cast<double>(value) * 1e6) / 1e6; }

std::string OpName(ChannelReport::Op op) { return AsciiLower(EnumName(op)); }  // "volume"

// Stands in front of the headless haptics in the bot's binding: forwards every request and
// reports it while the driver lives.
class HapticsRecorder : public engine::Haptics {
 public:
  HapticsRecorder(engine::Haptics& inner, BotDriver& driver) : inner_(inner), events_(driver) {}
  void Play(engine::HapticKind kind) override {
    inner_.Play(kind);
    events_.Emit({{"kind", "haptic"}, {"pattern", std::string(EnumName(kind))}});
  }

 private:
  engine::Haptics& inner_;
  BotEvents events_;
};

// The manager's channel operations and the shakes, reported for as long as the driver's
// commands own it.
class SettingsBot {
 public:
  explicit SettingsBot(BotDriver& driver) : driver_(driver) {}
  SettingsBot(const SettingsBot&) = delete;
  SettingsBot& operator=(const SettingsBot&) = delete;

 private:
  using ChannelListener = engine::Event<const ChannelReport&>::Listener;
  using ShakeListener = engine::Event<>::Listener;

  void OnChannel(const ChannelReport& r) {
    Json event{{"kind", "audio"},
               {"op", OpName(r.op)},
               {"channel", r.channel},
               {"cue", std::string(EnumName(r.cue))}};
    if (r.op == ChannelReport::Op::Play) {
      event["loop"] = r.loop;
      event["volume"] = Rounded(r.volume);
      event["pitch"] = Rounded(r.pitch);
    } else if (r.op == ChannelReport::Op::Volume) {
      event["volume"] = Rounded(r.volume);
    }
    driver_.Emit(std::move(event));
  }
  void OnShake() { driver_.Emit({{"kind", "shake"}}); }

  BotDriver& driver_;
  // Listening for as long as this object lives.
  engine::Connection onChannel_{SettingManager::OnChannelReport,
                                ChannelListener::Bind<&SettingsBot::OnChannel>(this)};
  engine::Connection onShake_{ShakeDetector::OnDeviceShakeEvent,
                              ShakeListener::Bind<&SettingsBot::OnShake>(this)};
};

SettingType SettingNamed(const std::string& name) {
  if (name == "sound") return SettingType::SOUND;
  if (name == "music") return SettingType::MUSIC;
  if (name == "vibration") return SettingType::VIBRATION;
  throw BotError("\"type\" must be \"sound\", \"music\" or \"vibration\"");
}

Json SettingsState(SettingManager* manager) {
  if (manager == nullptr) return nullptr;
  auto value = [&](SettingType type) -> Json {
    for (SettingData& entry : manager->settingDatas)
      if (entry.settingType == type) return entry.IsOn(manager->engine().prefs());
    return false;  // no entry reads as off
  };
  return Json{{"sound", value(SettingType::SOUND)},
              {"music", value(SettingType::MUSIC)},
              {"vibration", value(SettingType::VIBRATION)}};
}

}  // namespace

AppModule SettingsModule() {
  AppModule module;
  module.name = "settings";

  module.buildSystem = [](AppContext& ctx, engine::Node& root) {
    const std::filesystem::path file = ctx.options.assetsDir / "audio" / "cues.json";
    CueList cues = LoadCueList(file);
    auto& manager = root.CreateChild("SettingManager").AddComponent<SettingManager>();
    manager.MusicOnAwake = cues.MusicOnAwake;
    manager.settingDatas = std::move(cues.settingDatas);
    if (engine::AudioSystem* audio = ctx.engine().services().audio)
      manager.AudioDatas = LoadCues(cues.AudioDatas, *audio, ctx.options.assetsDir, file.string());
    // Off until something switches it on; it lives here so that any screen can.
    auto& shake = root.CreateChild("ShakeDetector").AddComponent<ShakeDetector>();
    ctx.parts.Of<SettingsParts>().Keep(*root.screen(), {&manager, &shake});
  };

  module.recordServices = [](AppContext&, BotDriver& driver, engine::ServiceBinding& binding) {
    if (!binding.services.haptics) return;
    auto recorder = std::make_shared<HapticsRecorder>(*binding.services.haptics, driver);
    binding.services.haptics = recorder.get();
    binding.owned.push_back(std::move(recorder));
  };

  module.installBot = [](AppContext& ctx, BotDriver& driver) {
    auto bot = std::make_shared<SettingsBot>(driver);
    driver.AddCommand("setting", [bot](const Json& c, Json&) {
      const SettingType type = SettingNamed(BotDriver::String(c, "type"));
      const bool on = BotDriver::Bool(c, "on");
      if (SettingManager::Instance == nullptr) throw BotError("no settings manager");
      SettingManager::UpdateSettingData(type, on);
    });
    driver.AddCommand("accel", [&host = driver.host()](const Json& c, Json&) {
      const auto x = static_cast<float>(BotDriver::Number(c, "x", -1000, 1000));
      const auto y = static_cast<float>(BotDriver::Number(c, "y", -1000, 1000));
      const auto z = static_cast<float>(BotDriver::Number(c, "z", -1000, 1000));
      host.input.SetAcceleration({x, y, z});
    });
    driver.AddCommand("shake_detector", [](const Json& c, Json&) {
      const bool on = BotDriver::Bool(c, "on");
      if (ShakeDetector::Instance == nullptr) throw BotError("no shake detector");
      ShakeDetector::SetActive(on);
    });
    driver.AddState("settings", [settings = ctx.parts.Of<SettingsParts>()] {
      return SettingsState(settings.get().manager);
    });
  };
  return module;
}

}  // namespace app
