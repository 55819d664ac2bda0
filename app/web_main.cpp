// onestroke in the browser: main starts the game in the page and returns; the browser's
// animation frames run it from then on (the runtime stays alive after main). The page opened
// with ?bot passes a command line starting with --headless: the bot session then runs instead,
// frame by frame as its commands ask (app/web_bot.h).
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app_options.h"
#include "web_bot.h"
#include "web_game.h"

EM_JS(void, os_main_fatal, (const char* text), { Module.os.fatal(UTF8ToString(text)); });

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--headless") {
    app::AppOptions options;
    try {
      options = app::ParseOptions(argc, argv);
    } catch (const std::exception& e) {
      const std::string text = std::string("onestroke: ") + e.what() + "\n";
      app::ExitWebBot(2, "", text);
      return 0;  // the status is the page script's to report; the module stays
    }
    // The bundled assets are the page's own unless --assets names another folder.
    if (options.assetsDir == app::DefaultAssetsDir()) options.assetsDir = app::kWebAssetsDir;
    app::StartWebBot(options);
    return 0;
  }
  app::AppOptions options;
  options.assetsDir = app::kWebAssetsDir;
  try {
    app::StartWebGame(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "onestroke: %s\n", e.what());
    os_main_fatal(e.what());
    return 1;
  }
  return 0;
}
