/*
 * Turns the command line into an AppOptions value or throws std::invalid_argument at the first
 * fault, so a caller never sees a half-filled result. ParseOptions walks the arguments once from
 * left to right and leaves numbers, fixed choices, window sizes and text to the small checkers
 * above it. A repeated single-value option keeps its last value, while --pref and --ad-network
 * collect their entries in order. Paths are stored without checking that they exist.
 */
#include "app_options.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "backends/adsim/simulated_ad_network.h"
#include "engine/outside_data.h"
#include "engine/install_layout.h"

namespace app {

namespace {

// The whole text must be the number: "12px" stops at "p" and is refused, as are an empty text, a
// leading space or plus sign, and a value too large for T. For an unsigned T a minus sign is
// refused too.
template <class T>
T ParseNumber(std::string_view option, std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument(std::string(option) + ": not a whole number: '" +
                                std::string(text) + "'");
  return value;
}

// The match is exact and case-sensitive. The list of choices is joined only on failure, giving for
// example "success|failure|throttled" in the message.
void CheckChoice(std::string_view option, const std::string& value,
                 std::initializer_list<std::string_view> choices) {
  for (auto c : choices)
    if (value == c) return;
  std::string list;
  for (auto c : choices) list += (list.empty() ? "" : "|") + std::string(c);
  throw std::invalid_argument(std::string(option) + ": '" + value + "' is not one of " + list);
}

// "WxH" with both sides within the window limits.
void ParseWindowSize(const std::string& text, AppOptions& o) {
  // Splits at the first x of either case: "800X600" gives 800 and 600, while "800x600x2" leaves
  // "600x2" as the height, which ParseNumber refuses.
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos)
    throw std::invalid_argument("--window: expected WIDTHxHEIGHT, got '" + text + "'");
  const std::string_view view(text);
  const int w = ParseNumber<int>("--window width", view.substr(0, x));
  const int h = ParseNumber<int>("--window height", view.substr(x + 1));
  for (int side : {w, h})
    if (side < AppOptions::kWindowMin || side > AppOptions::kWindowMax)
      throw std::invalid_argument("--window: '" + text + "': each side must be " +
                                  std::to_string(AppOptions::kWindowMin) + ".." +
                                  std::to_string(AppOptions::kWindowMax) + " pixels");
  // Stored only once both sides have passed, so a refused size leaves the options as they were.
  o.windowWidth = w;
  o.windowHeight = h;
}

// Texts that end up in JSON (the ad script, preference keys, addresses) must be UTF-8: the
// option is refused by name rather than failing later inside a serializer. Paths are bytes
// to the system and are taken as they are.
std::string CheckedText(std::string_view option, std::string text) {
  if (const std::string fault = engine::TextFault(text); !fault.empty())
    throw std::invalid_argument(std::string(option) + ": the value is not valid text (" + fault +
                                ")");
  return text;
}

}  // namespace

std::filesystem::path DefaultAssetsDir() {
#ifdef ONESTROKE_ASSETS_DIR
  // A build that names its assets' place (the browser's: it has no executable to start from).
  return ONESTROKE_ASSETS_DIR;
#else
  return engine::BundledAssetsDir();
#endif
}

// Runs the lookup again just for its message and drops the path it returns.
std::string BundledAssetsError() {
  std::string error;
  engine::BundledAssetsDir(&error);
  return error;
}

AppOptions ParseOptions(int argc, const char* const* argv) {
  // The defaults are filled in here, including the lookup of the bundled assets, which therefore
  // runs even when --assets replaces its result later.
  AppOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument and moves the loop's index past it, so call it once per value. It
    // accepts whatever comes next: "--levels --seed" makes "--seed" the directory. `arg` still
    // names the option afterwards, because it views the earlier argv entry.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + ": needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      // Only sets a flag; parsing goes on, so a bad option after --help still throws.
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--assets") {
      o.assetsDir = value();
    } else if (arg == "--levels") {
      o.levelsDir = value();
    } else if (arg == "--data-dir") {
      o.dataDir = value();
    } else if (arg == "--window") {
      ParseWindowSize(value(), o);
    } else if (arg == "--font") {
      o.fontFile = value();
    } else if (arg == "--pref") {
      const std::string kv = CheckedText(arg, value());
      const auto eq = kv.find('=');
      // Position 0 would mean an empty key. "level=12" gives the key "level" and the number 12;
      // "level=" passes this test but fails in ParseNumber, which wants at least one digit.
      if (eq == std::string::npos || eq == 0)
        throw std::invalid_argument("--pref: expected KEY=VALUE, got '" + kv + "'");
      o.prefs.emplace_back(kv.substr(0, eq), ParseNumber<int>("--pref " + kv.substr(0, eq),
                                                              std::string_view(kv).substr(eq + 1)));
    } else if (arg == "--seed") {
      o.seed = ParseNumber<std::uint64_t>("--seed", value());
      // Tells an explicit "--seed 0" from the default seed, which is also 0.
      o.seedGiven = true;
    } else if (arg == "--remote-url") {
      o.remoteUrl = CheckedText(arg, value());
    } else if (arg == "--collector-url") {
      o.collectorUrl = CheckedText(arg, value());
    } else if (arg == "--remote") {
      o.remoteFile = value();
    } else if (arg == "--remote-fetch") {
      o.remoteFetch = value();
      CheckChoice(arg, o.remoteFetch, {"success", "failure", "throttled"});
    } else if (arg == "--analytics-deps") {
      o.analyticsDeps = value();
      CheckChoice(arg, o.analyticsDeps, {"available", "unavailable"});
    } else if (arg == "--ad-network") {
      const std::string kv = CheckedText(arg, value());
      // Only the first "=" separates, so the value may hold further ones; it may also be empty, in
      // which case ApplyAdNetworkSetting decides.
      const auto eq = kv.find('=');
      if (eq == std::string::npos || eq == 0)
        throw std::invalid_argument("--ad-network: expected KEY=VALUE, got '" + kv + "'");
      const std::string key = kv.substr(0, eq), text = kv.substr(eq + 1);
      // A throwaway script: applying the setting to it makes a bad key or value fail during
      // parsing. It is new for each option, so settings are checked one by one and not in
      // combination.
      backends::adsim::AdNetworkScript check;
      try {
        backends::adsim::ApplyAdNetworkSetting(check, key,
                                               backends::adsim::AdNetworkOptionValue(text));
      } catch (const std::invalid_argument& e) {
        // Thrown again with the option's name in front, as ParseOptions promises its callers.
        throw std::invalid_argument(std::string("--ad-network: ") + e.what());
      }
      // Keeps the text as typed; the converted value served only for the check.
      o.adNetwork.emplace_back(key, text);
    } else if (arg.starts_with("-") && o.rest.empty()) {
      throw std::invalid_argument("unknown option '" + std::string(arg) + "' (see --help)");
    } else {
      // The first bare word starts the sub-command, and from then on unknown dashed arguments land
      // here too: "events --last 5" gives three entries. Options known above are still taken out
      // wherever they stand, so a sub-command cannot have one of the same name.
      o.rest.emplace_back(arg);
    }
  }
  return o;
}

// The window limits, the default size and the choice lists are written out by hand in this text,
// so change them together with AppOptions and the CheckChoice calls.
const char* UsageText() {
  return R"(usage: onestroke [options]
       onestroke --headless [options]     bot driver: JSON lines on stdin and stdout
       onestroke editor LEVELFILE [options]   edit a level's points in a window (docs/levels.md)
       onestroke events [--last N] [--json]   list the analytics events recorded locally
       onestroke reminders [--all] [--json]   list the reminders scheduled on this desktop

Plays OneStroke in a window. Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs
a short headless demo instead and prints what it did.

options:
  --headless              speak the bot protocol (docs/bot-protocol.md) instead of playing
  --levels DIR            play another level pack (default: the bundled one)
  --data-dir DIR          keep save data in DIR (default: $XDG_DATA_HOME/onestroke, else
                          ~/.local/share/onestroke; headless: in memory)
  --window WxH            window size in pixels, 200..4096 each (default: 540x960); the
                          portrait picture is scaled to fit, with bars where the shapes differ
  --font FILE             TrueType font for text (default: DejaVu Sans)
  --assets DIR            scene data and pictures (default: the bundled assets, found from
                          the executable's own location)
  --pref KEY=VALUE        set an integer preference before start-up (repeatable)
  --seed N                seed for everything random
  --remote-url URL        desktop: fetch remote configuration from URL (https; http only to
                          this machine); default: the bundled document, fully offline
  --collector-url URL     desktop: also export analytics events to URL in batches
  --remote FILE           headless: JSON object of key -> text that the remote server holds
  --remote-fetch KIND     headless: success | failure | throttled
  --analytics-deps KIND   headless: available | unavailable
  --ad-network KEY=VALUE  headless: script the simulated ad network (repeatable; keys in
                          docs/bot-protocol.md)
  --version               print the version
  -h, --help              print this help
)";
}

}  // namespace app
