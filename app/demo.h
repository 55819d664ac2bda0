// The headless demo: what the main-job command shows without a window.
#pragma once

#include <iosfwd>

namespace backends::headless {
class HeadlessHost;
}  // namespace backends::headless

namespace app {
class GameApp;
// Runs the started game (composed on `host`) for a while, narrating what happened. Returns
// the exit status.
int RunDemo(backends::headless::HeadlessHost& host, GameApp& game, std::ostream& out);
}  // namespace app
