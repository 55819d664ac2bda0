/*
 * Joins a bot driver to a composed game: recorders and commands go in during construction, before
 * Start configures the game and runs its frames.
 */
#include "bot_session.h"

namespace app {

void InstallBot(AppContext& ctx, const std::vector<AppModule>& modules, BotDriver& driver) {
  // Seeded with the services already bound, so a module's recorder can stand in front of one.
  engine::ServiceBinding binding{ctx.core.services(), {}};
  for (const auto& m : modules)
    if (m.recordServices) m.recordServices(ctx, driver, binding);
  ctx.core.Bind(*ctx.core.serviceSet(), std::move(binding));
  for (const auto& m : modules)
    if (m.installBot) m.installBot(ctx, driver);
}

// The host must stay the first member, since the game and driver are built on it.
BotSession::BotSession(const AppOptions& options, std::istream& in, std::ostream& out,
                       std::unique_ptr<engine::Preferences> prefs)
    : host_(std::move(prefs)), game_(host_, options), driver_(host_, in, out) {
  InstallBot(game_.context(), game_.modules(), driver_);
}

bool BotSession::Start(int maxFrames) {
  game_.Configure();
  game_.Start();
  return game_.RunUntilReady(maxFrames);
}

}  // namespace app
