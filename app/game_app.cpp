/*
 * Takes the modules through the phases of the app, with context_ as the state they share.
 * Configure has to run before Start, because it registers the system screen that Start loads, and
 * that screen's builder is where the modules' buildSystem hooks run. Hooks a module leaves empty
 * are skipped.
 */
#include "game_app.h"

#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/log.h"
#include "engine/preferences.h"

namespace app {

GameApp::GameApp(engine::HostCore& core, const AppOptions& options,
                 backends::headless::HeadlessServices* headless)
    : context_{core, options, headless}, modules_(Modules()) {}

GameApp::GameApp(backends::headless::HeadlessHost& host, const AppOptions& options)
    : GameApp(host.core(), options, &host.services) {
  context_.adNetwork = &host.services.ads;
}

GameApp::~GameApp() { context_.engine().screens().UnloadAll(); }

void GameApp::Configure() {
  // One batch: `--pref game_level=12 --pref current_level=3` is stored as a pair or not at all.
  std::vector<engine::Preferences::IntEntry> prefs;
  prefs.reserve(context_.options.prefs.size());
  for (const auto& [key, value] : context_.options.prefs) prefs.push_back({key, value});
  if (!prefs.empty()) context_.core.prefs().SetInts(prefs);
  for (auto& m : modules_)
    if (m.configure) m.configure(context_);
  // A second pass, so every module is configured before the first one registers a screen.
  for (auto& m : modules_)
    if (m.registerScreens) m.registerScreens(context_);
  context_.engine().screens().Register(kSystemScreen, [this](engine::Screen& screen) {
    engine::Node& root = screen.CreateRoot(kSystemScreen);
    for (auto& m : modules_)
      if (m.buildSystem) m.buildSystem(context_, root);
  });
}

void GameApp::Start() {
  auto& screens = context_.engine().screens();
  screens.LoadNow(kSystemScreen);
  // Skipped when screenFlowOwned is set or no start screen is named.
  if (!context_.screenFlowOwned && !context_.startScreen.empty())
    screens.LoadAsync(context_.startScreen, engine::LoadMode::Additive);
}

bool GameApp::RunUntilReady(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (context_.ready()) return true;
    context_.core.Frame(backends::headless::HeadlessHost::kFrame);
  }
  // Checks once more, since the last frame may have made the context ready.
  return context_.ready();
}

}  // namespace app
