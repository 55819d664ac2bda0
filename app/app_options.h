// Command-line options of the onestroke binary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// The bundled assets (engine::BundledAssetsDir): installed layout first, then the build tree.
std::filesystem::path DefaultAssetsDir();
// Why DefaultAssetsDir is empty.
std::string BundledAssetsError();

struct AppOptions {
  bool help = false;
  bool version = false;
  bool headless = false;  // the bot driver: JSON lines on stdin/stdout
  // --assets DIR; default: the bundled assets found from the executable's own path (empty when
  // there are none: BundledAssetsError says where they were looked for).
  std::filesystem::path assetsDir = DefaultAssetsDir();
  std::filesystem::path levelsDir;  // empty: assetsDir / "levels"
  std::filesystem::path dataDir;    // empty: desktop $XDG_DATA_HOME/onestroke, headless memory
  std::vector<std::pair<std::string, int>> prefs;  // --pref KEY=VALUE, set before start-up
  std::uint64_t seed = 0;
  bool seedGiven = false;
  // Scripting of the headless services.
  std::string remoteUrl;                     // desktop: address of the remote config document
  std::string collectorUrl;                  // desktop: where analytics events are exported
  std::filesystem::path remoteFile;          // --remote FILE: key -> text the server holds
  std::string remoteFetch = "success";       // --remote-fetch success|failure|throttled
  std::string analyticsDeps = "available";   // --analytics-deps available|unavailable
  // --ad-network KEY=VALUE, in order (checked while parsing; docs/bot-protocol.md).
  std::vector<std::pair<std::string, std::string>> adNetwork;
  std::vector<std::string> rest;             // sub-command and its arguments
  // The desktop window (--window WxH, each side kWindowMin..kWindowMax) and the text font.
  static constexpr int kWindowMin = 200, kWindowMax = 4096;
  int windowWidth = 540;
  int windowHeight = 960;
  std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  std::filesystem::path levels() const { return levelsDir.empty() ? assetsDir / "levels" : levelsDir; }
};

// Throws std::invalid_argument with a message naming the option at fault.
AppOptions ParseOptions(int argc, const char* const* argv);
const char* UsageText();

}  // namespace app
