#include "demo.h"

#include <ostream>

#include "game_app.h"
#include "platform/log.h"

namespace app {

int RunDemo(GameApp& game, std::ostream& out) {
  auto& host = game.context().host;
  const int sink = engine::Log::AddSink([&out](engine::LogLevel level, std::string_view text) {
    out << "  [" << engine::LogLevelName(level) << "] " << text << '\n';
  });
  out << "OneStroke (headless demo)\n";
  const bool ready = game.RunUntilReady();
  out << "  permanent screen up with " << host.engine.ComponentCount() << " components\n";
  host.Seconds(2);
  out << "  ran " << host.engine.frameCount() << " frames, game clock "
      << host.engine.time() << " s\n";
  engine::Log::RemoveSink(sink);
  return ready ? 0 : 1;
}

}  // namespace app
