// The bot driver's command decoder and core commands (app/bot_driver.h), fast: each line of
// the input goes to BotDriver::Answer, as Serve hands it a line, on one driver over one
// headless host with a tiny screen (a camera and a button, no game), built once and reset
// between inputs (the pointer released, the game resumed), so an input costs its lines, not
// a host. Every non-blank line must get a reply that is an object with a boolean "ok" first,
// written as one line, and a quit ends the input. The whole game behind the driver is fuzzed
// by bot_game (slower; it reads its lines through Serve).
//
// Frame and time advances are bounded by the driver (a million frames, a day), which is far
// longer than a fuzz run may spend on one input: an input runs at most kMaxFrames frames in
// all, and a line that would go past that is skipped rather than run. An input is its first
// kMaxLines lines within its first kMaxBytes: the commands act on a tiny screen, so longer
// sessions and texts reach nothing new and only slow the run down (the driver's 64 KiB line
// limit is tested in tests/app).
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "bot_driver.h"
#include "engine/camera.h"
#include "engine/outside_data.h"
#include "engine/ui.h"
#include "fuzz_target.h"

namespace {

using app::Json;

constexpr double kMaxFrames = 30;
constexpr std::size_t kMaxLines = 4;
constexpr std::size_t kMaxBytes = 4096;

// The frames a line's command may run: a bound, not the exact count (a refused one runs
// none). Only the frame and time advances run more than two, so only lines that could be
// one of those are parsed here, as the driver parses them (64 KiB, 16 levels).
double FramesOf(const std::string& line) {
  if (line.find("frames") == std::string::npos && line.find("wait") == std::string::npos) return 2;
  Json c;
  try {
    c = engine::ParseJson(line, "", {64 * 1024, 16});
  } catch (const std::exception&) {
    return 0;
  }
  if (!c.is_object() || !c.contains("cmd") || !c["cmd"].is_string()) return 0;
  const std::string cmd = c["cmd"].get<std::string>();
  const char* field = cmd == "frames" ? "n" : cmd == "wait" ? "seconds" : nullptr;
  if (!field) return 2;
  if (!c.contains(field) || !c[field].is_number()) return 0;
  return std::abs(c[field].get<double>()) * (cmd == "wait" ? 60 : 1) + 1;
}

bool Blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// One host, screen and driver for the whole run.
struct Rig {
  backends::headless::HeadlessHost host;
  engine::Camera* camera = nullptr;
  engine::Button* button = nullptr;
  std::istringstream in;  // unused: lines are handed to the driver one by one
  std::ostringstream out;
  std::unique_ptr<app::BotDriver> driver;

  Rig() {
    host.engine.screens().Register("Fuzz", [this](engine::Screen& screen) {
      engine::Node& root = screen.CreateRoot("Fuzz");
      camera = &root.AddComponent<engine::Camera>();
      button = &root.CreateChild("Button").AddComponent<engine::Button>();
    });
    host.engine.screens().LoadNow("Fuzz");
    host.Frame();
    driver = std::make_unique<app::BotDriver>(host, in, out);
    driver->SetCamera([this] { return camera; });
    driver->AddButton("ok", [this] { return button; });
    driver->AddButton("none", [] { return static_cast<engine::Button*>(nullptr); });
  }

  // What one input may have left behind: a held pointer, a paused game.
  void Reset() {
    if (!host.input.holding() && !host.engine.paused()) return;
    host.input.Up();
    host.engine.SetPaused(false);
    host.Frame();
  }
};

}  // namespace

ONESTROKE_FUZZ_TARGET(bot_driver) {
  static Rig* rig = new Rig;  // kept for the whole run, on purpose
  rig->Reset();
  std::string_view rest = fuzz::Text(data, std::min(size, kMaxBytes));
  double frames = 0;
  bool quit = false;
  std::string line;
  for (std::size_t n = 0; !quit && n < kMaxLines && !rest.empty(); ++n) {
    const std::size_t end = rest.find('\n');
    line.assign(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (Blank(line)) continue;
    const double cost = FramesOf(line);
    if (!(frames + cost <= kMaxFrames)) continue;
    frames += cost;
    const Json reply = rig->driver->Answer(line, quit);
    fuzz::Check(reply.is_object() && reply.begin() != reply.end() && reply.begin().key() == "ok" &&
                    reply.begin()->is_boolean(),
                "a reply without a boolean \"ok\" first");
    const std::string written = app::BotDriver::LineOf(reply);
    fuzz::Check(written.find('\n') == std::string::npos, "a reply of more than one line");
  }
  return 0;
}
