// onestroke: the game. `--headless` speaks the bot protocol; otherwise the game opens a
// window, or, without a display, a short headless demo runs and prints what it did.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app_options.h"
#include "backends/headless/headless_host.h"
#include "backends/sdl/desktop_host.h"
#include "bot_session.h"
#include "demo.h"
#include "desktop_game.h"
#include "editor_command.h"
#include "events_command.h"
#include "game_app.h"
#include "reminders_command.h"
#include "save_data.h"
#include "start_refusal.h"
#include "version.h"

int main(int argc, char** argv) {
  // Before anything starts SDL's video or another thread.
  backends::sdl::SetDesktopAppId(app::AppId(), "OneStroke");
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
  if (options.help && options.rest.empty()) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("onestroke %s\n", app::Version());
    return 0;
  }
  if (options.assetsDir.empty()) {
    // A game started from a menu shows why in a window; a command or a bot has its stderr.
    const bool window = options.rest.empty() && !options.headless &&
                        backends::sdl::DesktopDisplayAvailable(nullptr);
    app::ShowStartRefusal({"OneStroke cannot start", app::BundledAssetsError()}, window);
    return 1;
  }
  if (!options.rest.empty() && options.rest[0] == "editor") {
    return app::RunEditorCommand(options);
  }
  if (options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  if (!options.headless) {
    std::string why;
    if (backends::sdl::DesktopDisplayAvailable(&why)) {
      try {
        return app::RunDesktopGame(options);
      } catch (const std::exception& e) {
        // Started from a menu, the player has no terminal: the reason is shown in a window.
        app::ShowStartRefusal(app::DescribeStartRefusal(e), /*window=*/true);
        return 1;
      }
    }
    std::fprintf(stderr, "onestroke: no display (%s); running the headless demo instead\n",
                 why.c_str());
  }
  try {
    // One copy of the game per data folder; held until the process ends.
    const app::DataFolderLock lock(options.dataDir);
    if (options.headless) {
      app::BotSession session(options, std::cin, std::cout, app::OpenPreferences(options.dataDir));
      if (!session.Start()) {
        std::fprintf(stderr, "onestroke: the game did not become ready\n");
        return 1;
      }
      return session.Serve();
    }
    backends::headless::HeadlessHost host(app::OpenPreferences(options.dataDir));
    app::GameApp game(host, options);
    game.Configure();
    game.Start();
    return app::RunDemo(host, game, std::cout);
  } catch (const std::exception& e) {
    app::ShowStartRefusal(app::DescribeStartRefusal(e), /*window=*/false);
    return 1;
  }
}
