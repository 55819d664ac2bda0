// How a subsystem plugs into the composition root. Each subsystem has one module
// (app/module_<name>.cpp) and app/modules.cpp lists them in start-up order: the
// order of the list is the order in which their components are created on the
// permanent screen.
#pragma once

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "app_options.h"
#include "engine/host_core.h"
#include "gameplay/level_pack.h"
#include "screen_parts.h"

namespace backends::adsim {
class SimulatedAdNetwork;
}  // namespace backends::adsim
namespace backends::headless {
class HeadlessServices;
}  // namespace backends::headless

namespace app {

class BotDriver;

// What the modules see of the run: the host core (the engine with its bound services and
// preferences) and the options. Headless runs (tests, the demo, the bot driver) also pass
// the scripted service set that their options script; on the desktop it is null and no
// module reaches a headless service.
struct AppContext {
  AppContext(engine::HostCore& core, const AppOptions& options,
             backends::headless::HeadlessServices* headless = nullptr)
      : core(core), options(options), headless(headless) {}

  engine::HostCore& core;
  const AppOptions& options;
  backends::headless::HeadlessServices* headless;
  // The simulated ad network of the bound service set (the headless and the desktop set each
  // own one), which the ads module scripts and presents; null where a set has none.
  backends::adsim::SimulatedAdNetwork* adNetwork = nullptr;
  // The frame loop runs until this holds before the game counts as started (the
  // bot driver's ready line). Modules may replace it; by default it holds at once.
  std::function<bool()> ready = [] { return true; };
  // True once a module brings up content screens by itself (the screen controller);
  // otherwise the app loads `startScreen` directly after the permanent screen.
  bool screenFlowOwned = false;
  std::string startScreen;
  // A screen kind (its name, "GAMEPLAY") that replaces the screen controller's start screen
  // from assets/scenes.json, which is the lobby. Runs on the headless host (tests, the demo,
  // the bot driver: ready once the first level is on the board) go straight into play; the
  // desktop game clears it and starts at the lobby. Empty: the catalogue's start screen.
  std::string startSceneOverride = "GAMEPLAY";
  // The desktop game in a window: a player, not a script, closes the placeholder ads.
  bool windowed = false;
  // False in the level editor, a tool and not a place for ads: its ad network fills no unit,
  // so neither the banner strip nor a full-screen ad ever covers the editor's buttons.
  bool adsShown = true;
  // What the builders made, by parts type, while their screens are up (screen_parts.h):
  // modules keep their builders' parts here; the bot driver's sections, the ready
  // conditions and tests read them from here.
  PartsIndex parts;
  // The level catalogue of options.levels(), when whoever starts the game began reading it
  // ahead (the desktop game does, on a worker, while it opens its window); otherwise the
  // gameplay module reads it itself. Either way a broken one stops the start.
  std::future<LevelCatalogue> levelCatalogue;
  engine::Engine& engine() { return core.engine(); }
};

struct AppModule {
  std::string name;
  // Before start-up: set preferences, read the module's data; scripts headless services
  // from the options only through ctx.headless, which is null on the desktop.
  std::function<void(AppContext&)> configure;
  // Adds the subsystem's components under the permanent screen's root (and keeps what it
  // made in ctx.parts for the rest of the composition).
  std::function<void(AppContext&, engine::Node& systemRoot)> buildSystem;
  // Registers the subsystem's content screens (builders by name).
  std::function<void(AppContext&)> registerScreens;
  // Bot driver recorders in front of services (headless runs only): called once, before the
  // service set is bound, with the binding the engine will see. A module puts its stand-ins
  // in place of the services they forward to and adds them to `binding.owned`, which the host
  // core keeps until the engine is gone; they report through BotEvents, which falls silent
  // once the driver is gone.
  std::function<void(AppContext&, BotDriver&, engine::ServiceBinding& binding)> recordServices;
  // Bot driver commands, event streams and state sections; headless runs only (the driver's
  // host() is the headless host).
  std::function<void(AppContext&, BotDriver&)> installBot;
};

// The modules in start-up order (app/modules.cpp).
std::vector<AppModule> Modules();

// The permanent screen's name and the name of its root node.
inline constexpr const char* kSystemScreen = "System";

}  // namespace app
