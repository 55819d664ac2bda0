// onestroke: the game. `--headless` speaks the bot protocol; otherwise the game opens a
// window, or, without a display, a short headless demo runs and prints what it did.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app_options.h"
#include "bot_driver.h"
#include "demo.h"
#include "desktop_game.h"
#include "editor_command.h"
#include "events_command.h"
#include "game_app.h"
#include "reminders_command.h"
#include "backends/sdl/desktop_host.h"
#include "backends/sqlite/sqlite_preferences.h"
#include "version.h"

int main(int argc, char** argv) {
  app::AppOptions options;
  try {
    options = app::ParseOptions(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "onestroke: %s\n", e.what());
    return 2;
  }
  if (!options.rest.empty() && options.rest[0] == "events") {
    return app::RunEventsCommand(options, std::cout);  // handles its own --help
  }
  if (!options.rest.empty() && options.rest[0] == "reminders") {
    return app::RunRemindersCommand(options, std::cout);  // handles its own --help
  }
  if (!options.rest.empty() && options.rest[0] == "editor") {
    return app::RunEditorCommand(options);
  }
  if (options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("onestroke %s\n", app::Version());
    return 0;
  }
  if (!options.headless) {
    std::string why;
    if (engine::DesktopDisplayAvailable(&why)) {
      try {
        return app::RunDesktopGame(options);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "onestroke: %s\n", e.what());
        return 1;
      }
    }
    std::fprintf(stderr, "onestroke: no display (%s); running the headless demo instead\n",
                 why.c_str());
  }
  try {
    std::unique_ptr<engine::Preferences> prefs;
    if (!options.dataDir.empty()) {
      std::filesystem::create_directories(options.dataDir);
      prefs = std::make_unique<engine::SqlitePreferences>(options.dataDir / "prefs.db");
    }
    engine::HeadlessHost host(std::move(prefs));
    app::GameApp game(host, options);
    if (options.headless) {
      app::BotDriver driver(host, std::cin, std::cout);
      for (auto& m : game.modules())
        if (m.installBot) m.installBot(game.context(), driver);
      game.Configure();
      game.Start();
      if (!game.RunUntilReady()) {
        std::fprintf(stderr, "onestroke: the game did not become ready\n");
        return 1;
      }
      return driver.Serve();
    }
    game.Configure();
    game.Start();
    return app::RunDemo(game, std::cout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "onestroke: %s\n", e.what());
    return 1;
  }
}
