// The bot driver end to end (app/bot_driver.h): the input is fed as lines to a BotDriver over
// a headless host with one tiny screen (a camera and a button, no game). The driver must
// never crash and must answer the ready line plus one JSON object with a boolean "ok" per
// non-blank line, up to and including a quit.
//
// Frame and time advances are bounded by the driver (a million frames, a day), which is far
// longer than a fuzz run may spend on one input: lines asking for more than kMaxFrames frames
// are left out of the input rather than run.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "bot_driver.h"
#include "fuzz_target.h"
#include "engine/camera.h"
#include "engine/outside_data.h"
#include "engine/ui.h"

namespace {

using app::Json;

constexpr double kMaxFrames = 600;

// The command a line holds, parsed as the driver does (64 KiB, 16 levels); null when the
// driver refuses the line.
Json Command(const std::string& line) {
  try {
    Json c = engine::ParseJson(line, "", {64 * 1024, 16});
    if (c.is_object() && c.contains("cmd") && c["cmd"].is_string()) return c;
  } catch (const std::exception&) {
  }
  return nullptr;
}

bool TooLong(const Json& c) {
  if (c.is_null()) return false;
  const std::string cmd = c["cmd"].get<std::string>();
  const char* field = cmd == "frames" ? "n" : cmd == "wait" ? "seconds" : nullptr;
  if (!field || !c.contains(field) || !c[field].is_number()) return false;
  const double v = c[field].get<double>();
  return !(std::abs(v) * (cmd == "wait" ? 60 : 1) <= kMaxFrames);
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

ONESTROKE_FUZZ_TARGET(bot_driver) {
  std::istringstream raw(std::string(fuzz::Text(data, size)));
  std::string input;
  std::size_t expected = 1;  // the ready line
  bool quit = false;
  for (std::string line; !quit && std::getline(raw, line);) {
    if (Blank(line)) {
      input += line + '\n';
      continue;
    }
    const Json c = Command(line);
    if (TooLong(c)) continue;
    input += line + '\n';
    ++expected;
    quit = !c.is_null() && c["cmd"] == "quit";
  }

  std::istringstream in(input);
  std::ostringstream out;
  {
    backends::headless::HeadlessHost host;
    engine::Camera* camera = nullptr;
    engine::Button* button = nullptr;
    host.engine.screens().Register("Fuzz", [&](engine::Screen& screen) {
      engine::Node& root = screen.CreateRoot("Fuzz");
      camera = &root.AddComponent<engine::Camera>();
      button = &root.CreateChild("Button").AddComponent<engine::Button>();
    });
    host.engine.screens().LoadNow("Fuzz");
    host.Frame();
    app::BotDriver driver(host, in, out);
    driver.SetCamera([&] { return camera; });
    driver.AddButton("ok", [&] { return button; });
    driver.AddButton("none", [] { return static_cast<engine::Button*>(nullptr); });
    driver.Serve();
  }

  std::istringstream replies(out.str());
  std::size_t count = 0;
  for (std::string line; std::getline(replies, line); ++count) {
    Json reply;
    try {
      reply = Json::parse(line);
    } catch (const Json::exception&) {
      fuzz::Check(false, "a reply that is not JSON");
    }
    fuzz::Check(reply.is_object() && reply.contains("ok") && reply["ok"].is_boolean(),
                "a reply without a boolean \"ok\"");
    fuzz::Check(count > 0 || reply.contains("ready"), "no ready line first");
  }
  fuzz::Check(count == expected, "not one reply per command");
  return 0;
}
