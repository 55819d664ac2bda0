// The headless demo: what the main-job command shows without a window.
#pragma once

#include <iosfwd>

namespace app {
class GameApp;
// Runs the started game for a while, narrating what happened. Returns the exit status.
int RunDemo(GameApp& game, std::ostream& out);
}  // namespace app
