// How a subsystem plugs into the composition root. Each subsystem has one module
// (app/module_<name>.cpp) and app/modules.cpp lists them in start-up order: the
// order of the list is the order in which their components are created on the
// permanent screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app_options.h"
#include "backends/headless/headless_host.h"
#include "screen_parts.h"

namespace app {

class BotDriver;

struct AppContext {
  AppContext(engine::HeadlessHost& host, const AppOptions& options)
      : host(host), options(options) {}

  engine::HeadlessHost& host;
  const AppOptions& options;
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
  // What the builders made, by parts type, while their screens are up (screen_parts.h):
  // modules keep their builders' parts here; the bot driver's sections, the ready
  // conditions and tests read them from here.
  PartsIndex parts;
  engine::Engine& engine() { return host.engine; }
};

struct AppModule {
  std::string name;
  // Before start-up: script headless services from the options, set preferences.
  std::function<void(AppContext&)> configure;
  // Adds the subsystem's components under the permanent screen's root (and keeps what it
  // made in ctx.parts for the rest of the composition).
  std::function<void(AppContext&, engine::Node& systemRoot)> buildSystem;
  // Registers the subsystem's content screens (builders by name).
  std::function<void(AppContext&)> registerScreens;
  // Bot driver commands, event streams and state sections.
  std::function<void(AppContext&, BotDriver&)> installBot;
};

// The modules in start-up order (app/modules.cpp).
std::vector<AppModule> Modules();

// The permanent screen's name and the name of its root node.
inline constexpr const char* kSystemScreen = "System";

}  // namespace app
