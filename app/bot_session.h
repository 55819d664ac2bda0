// One bot session as `onestroke --headless` runs it: the headless host, the composed game and
// the bot driver with every module's commands, brought up to the ready line. The binary and
// the tests set a session up through this one class, so they play the same game.
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "app_options.h"
#include "backends/headless/headless_host.h"
#include "bot_driver.h"
#include "game_app.h"

namespace app {

// Puts every module's recorders into the binding and binds it, before anything started, then
// installs every module's bot commands on `driver`.
void InstallBot(AppContext& ctx, const std::vector<AppModule>& modules, BotDriver& driver);

class BotSession {
 public:
  // Makes the host (on `prefs`, memory when null) and the game, and installs every module's
  // bot commands on a driver reading `in` and writing `out`.
  BotSession(const AppOptions& options, std::istream& in, std::ostream& out,
             std::unique_ptr<engine::Preferences> prefs = nullptr);
  BotSession(const BotSession&) = delete;
  BotSession& operator=(const BotSession&) = delete;

  // Configures and starts the game, then runs frames until it is ready; false when it did not
  // become ready within `maxFrames`. Throws what Configure throws (bad options or data).
  bool Start(int maxFrames = 60 * 60);
  // Writes the ready line and serves commands until quit or end of input: the exit status.
  int Serve() { return driver_.Serve(); }

  backends::headless::HeadlessHost& host() { return host_; }
  GameApp& game() { return game_; }
  BotDriver& driver() { return driver_; }

 private:
  backends::headless::HeadlessHost host_;
  GameApp game_;
  BotDriver driver_;
};

}  // namespace app
