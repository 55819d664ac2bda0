// The whole game on the headless host with its simulated ad network, for the ad system's
// tests: what the completion callbacks got, the toasts, the music channel's pauses and resumes.
// Reports in orders no script gives (a reward after the grace, a duplicate) are raised on the
// network directly (SimulatedAdNetwork::Raise).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_options.h"
#include "backends/adsim/simulated_ad_network.h"
#include "backends/headless/headless_host.h"
#include "engine/event.h"
#include "engine/log.h"
#include "game_app.h"
#include "hub/system_manager.h"
#include "settings/setting_manager.h"
#include "ui/toast_message.h"

namespace adstest {

struct AdsGame {
  using Settings = std::vector<std::pair<std::string, std::string>>;

  explicit AdsGame(Settings network = {}, std::function<void(app::AppOptions&)> more = {}) {
    options.adNetwork = std::move(network);
    if (more) more(options);
    game = std::make_unique<app::GameApp>(host, options);
    game->Configure();
    game->Start();
    if (!game->RunUntilReady()) throw std::runtime_error("the game did not start");
    host.Seconds(1);  // the network's start-up and the first rewarded video
  }

  backends::adsim::SimulatedAdNetwork& network() { return host.services.ads; }
  void Script(const char* key, const nlohmann::json& value) {
    backends::adsim::AdNetworkScript s = network().script();
    backends::adsim::ApplyAdNetworkSetting(s, key, value);
    network().SetScript(s);
  }
  CompletionCallback Record(std::vector<bool>& into) {
    return [&into](bool b) { into.push_back(b); };
  }
  void Hint(std::vector<bool>& into) {
    CustomSystem::SystemManager::ShowAds(AdsType::REWARDED, Record(into), AdsPlacement::ShoHint);
  }
  void LevelEnd(int32_t level, std::vector<bool>& into) {
    CustomSystem::SystemManager::LevelEndAdsShow(level, Record(into));
  }
  int Count(const std::vector<std::string>& notes, const std::string& what) const {
    return static_cast<int>(std::count(notes.begin(), notes.end(), what));
  }
  int MusicPauses() const { return Count(music, "pause"); }
  int MusicResumes() const { return Count(music, "resume"); }

  engine::LogCapture log;
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  std::unique_ptr<app::GameApp> game;
  std::vector<std::string> toasts, music;
  engine::Connection toast_{ToastMessage::OnShown,
                            engine::Delegate<void(const std::string&)>::From(
                                [this](const std::string& t) { toasts.push_back(t); })};
  engine::Connection channel_{
      SettingManager::OnChannelReport,
      engine::Delegate<void(const ChannelReport&)>::From([this](const ChannelReport& r) {
        if (r.op == ChannelReport::Op::Pause) music.push_back("pause");
        if (r.op == ChannelReport::Op::Resume) music.push_back("resume");
      })};
};

inline const char* kSorry = "Sorry! Ads failed to load!\n Check Internet Connection!";

}  // namespace adstest
