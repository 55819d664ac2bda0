#include "desktop_game.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "game_app.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/sdl/desktop_host.h"
#include "platform/log.h"

namespace app {

namespace {

// Log lines on standard error for as long as the game runs.
class StderrLog {
 public:
  StderrLog()
      : handle_(engine::Log::AddSink([](engine::LogLevel level, std::string_view text) {
          std::fprintf(stderr, "onestroke: %s: %.*s\n", engine::LogLevelName(level),
                       static_cast<int>(text.size()), text.data());
        })) {}
  ~StderrLog() { engine::Log::RemoveSink(handle_); }
  StderrLog(const StderrLog&) = delete;
  StderrLog& operator=(const StderrLog&) = delete;

 private:
  int handle_;
};

}  // namespace

int RunDesktopGame(const AppOptions& options) {
  StderrLog log;
  engine::DesktopHostOptions window;
  window.windowWidth = options.windowWidth;
  window.windowHeight = options.windowHeight;
  window.dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  window.assetsDir = options.assetsDir;
  window.fontFile = options.fontFile;
  engine::DesktopHost host(window);
  GameApp game(host.core(), options);
  // A player starts at the catalogue's start screen; headless runs go straight into play.
  game.context().startSceneOverride.clear();
  game.Configure();
  game.Start();
  const int status = host.Run();
  engine::Log::Info("decoded assets held at exit: " + std::to_string(host.decodedAssetBytes()) +
                    " bytes");
  return status;
}

}  // namespace app
