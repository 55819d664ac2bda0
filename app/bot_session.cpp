/*
 * Installs the modules' bot commands at construction, before Start configures and starts the game
 * and runs it until ready.
 */
#include "bot_session.h"

namespace app {

BotSession::BotSession(const AppOptions& options, std::istream& in, std::ostream& out,
                       std::unique_ptr<engine::Preferences> prefs)
    : host_(std::move(prefs)), game_(host_, options), driver_(host_, in, out) {
  // Modules without bot support leave installBot empty; calling it would throw.
  for (auto& m : game_.modules())
    if (m.installBot) m.installBot(game_.context(), driver_);
}

bool BotSession::Start(int maxFrames) {
  game_.Configure();
  game_.Start();
  return game_.RunUntilReady(maxFrames);
}

}  // namespace app
