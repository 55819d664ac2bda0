// onestroke in the browser: main starts the game in the page and returns; the browser's
// animation frames run it from then on (the runtime stays alive after main).
#include <emscripten.h>

#include <cstdio>
#include <exception>

#include "app_options.h"
#include "web_game.h"

EM_JS(void, os_main_fatal, (const char* text), { Module.os.fatal(UTF8ToString(text)); });

int main() {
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
