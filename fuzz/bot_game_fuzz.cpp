// The whole game behind the bot driver (app/bot_session.h), as `onestroke --headless` runs it:
// every module's commands, state sections and buttons, on a fresh game for each input, so
// the lines reach the game's own handling (settings, levels, ads, promotion, hub raises).
// Slower than bot_driver (a game starts per input); its inputs are whole QA sessions. The
// driver must never crash and must answer the ready line plus one JSON object with a boolean
// "ok" per non-blank line, up to and including a quit.
//
// An input runs at most kMaxFrames frames in all after the start; a line that would go past
// that is left out of the input rather than run.
#include <cmath>
#include <sstream>
#include <string>

#include "bot_session.h"
#include "engine/outside_data.h"
#include "fuzz_target.h"

namespace {

using app::Json;

constexpr double kMaxFrames = 600;

Json Command(const std::string& line) {
  try {
    Json c = engine::ParseJson(line, "", {64 * 1024, 16});
    if (c.is_object() && c.contains("cmd") && c["cmd"].is_string()) return c;
  } catch (const std::exception&) {
  }
  return nullptr;
}

// A bound on the frames a command may run: the game's commands run a few at most, the
// frame and time advances what they ask for.
double FramesOf(const Json& c) {
  if (c.is_null()) return 0;
  const std::string cmd = c["cmd"].get<std::string>();
  const char* field = cmd == "frames" ? "n" : cmd == "wait" ? "seconds" : nullptr;
  if (!field) return 4;
  if (!c.contains(field) || !c[field].is_number()) return 0;
  return std::abs(c[field].get<double>()) * (cmd == "wait" ? 60 : 1) + 1;
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

ONESTROKE_FUZZ_TARGET(bot_game) {
  std::istringstream raw(std::string(fuzz::Text(data, size)));
  std::string input;
  std::size_t expected = 1;  // the ready line
  double frames = 0;
  bool quit = false;
  for (std::string line; !quit && std::getline(raw, line);) {
    if (Blank(line)) {
      input += line + '\n';
      continue;
    }
    const Json c = Command(line);
    const double cost = FramesOf(c);
    if (!(frames + cost <= kMaxFrames)) continue;
    frames += cost;
    input += line + '\n';
    ++expected;
    quit = !c.is_null() && c["cmd"] == "quit";
  }

  app::AppOptions options;
  options.headless = true;
  options.seed = 1;
  options.seedGiven = true;
  std::istringstream in(input);
  std::ostringstream out;
  {
    app::BotSession session(options, in, out);
    fuzz::Check(session.Start(), "the game did not become ready");
    session.Serve();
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
