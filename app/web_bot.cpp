#include "web_bot.h"

#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "backends/adsim/simulated_ad_network.h"
#include "backends/web/canvas_renderer.h"
#include "backends/web/local_storage_preferences.h"
#include "bot_session.h"
#include "engine/log.h"
#include "engine/outside_data.h"
#include "version.h"
#include "web_game.h"
#include "web_probe.h"

// clang-format off
// The outcome of the start for the page's script: the ready line, or the exit status with what
// the desktop binary would have written to stdout and stderr.
EM_JS(void, os_bot_ready, (const char* line), {
  (Module.bot = Module.bot || {}).ready = UTF8ToString(line);
});
EM_JS(void, os_bot_exit, (int status, const char* out, const char* err), {
  (Module.bot = Module.bot || {}).exit = { status: status, stdout: UTF8ToString(out), stderr: UTF8ToString(err) };
});
// Sizes the canvas's backing store to its CSS box; true when it changed.
EM_JS(int, os_bot_fit_canvas, (), { return Module.os.canvas.fit() ? 1 : 0; });
// clang-format on

namespace app {

namespace {

constexpr const char* kOneThread =
    "the browser build runs on one thread: the ad network cannot report from a worker thread "
    "there (\"thread\": \"worker\")";

// The session lives as long as the page: a quit ends the run, not the module.
struct WebBot {
  std::istringstream in;  // the driver reads nothing: commands come from the page
  std::ostringstream out;
  std::unique_ptr<BotSession> session;
  std::unique_ptr<backends::web::CanvasSceneRenderer> renderer;
  bool quit = false;
  bool drawing = false;
  // The canvas's own lines, to the console (stderr of the module).
  int consoleSink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
    if (drawing)
      std::fprintf(stderr, "onestroke: %s: %.*s\n", engine::LogLevelName(level),
                   static_cast<int>(text.size()), text.data());
  });
};

WebBot& Bot() {
  static WebBot bot;
  return bot;
}

// Draws the game as it stands, outside any frame. What the canvas logs (a picture it cannot
// draw) goes to the browser's console, not into the replies: the desktop bot draws nothing.
void Draw() {
  WebBot& bot = Bot();
  if (!bot.session || !bot.renderer) return;
  BotDriver& driver = bot.session->driver();
  driver.SetLogMuted(true);
  bot.drawing = true;
  try {
    if (os_bot_fit_canvas()) bot.renderer->Invalidate();
    bot.renderer->Render(bot.session->host().engine);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("drawing failed: ") + e.what());
  }
  bot.drawing = false;
  driver.SetLogMuted(false);
}

// Why a command is refused in the browser, or empty. Commands that do not parse are left to the
// driver, which answers them as the desktop does.
std::string CommandRefusal(const std::string& line) {
  engine::DataJson c;
  std::string error;
  if (!engine::TryParseJson(line, {64 * 1024, 16}, c, error) || !c.is_object()) return {};
  const auto cmd = c.find("cmd");
  if (cmd == c.end() || !cmd->is_string()) return {};
  if (*cmd == "ad_network") {
    const auto thread = c.find("thread");
    if (thread != c.end() && *thread == "worker") return kOneThread;
  }
  return {};
}

// Why the page cannot do what an option asks, or empty when it can (a run the browser would
// give other answers for is refused rather than answered differently).
std::string WebBotRefusal(const AppOptions& options) {
  for (const auto& [key, text] : options.adNetwork)
    if (key == "thread" && backends::adsim::AdNetworkOptionValue(text) == "worker")
      return std::string("--ad-network: ") + kOneThread;
  return {};
}

}  // namespace

void ExitWebBot(int status, const std::string& out, const std::string& err) {
  os_bot_exit(status, out.c_str(), err.c_str());
}

int StartWebBot(const AppOptions& options) {
  if (options.version) {
    ExitWebBot(0, std::string("onestroke ") + Version() + "\n", "");
    return 0;
  }
  if (const std::string why = WebBotRefusal(options); !why.empty()) {
    ExitWebBot(2, "", "onestroke: " + why + "\n");
    return 2;
  }
  WebBot& bot = Bot();
  try {
    // --data-dir: the preferences in the page's localStorage, which web/bot.mjs keeps in a
    // browser profile in that folder; without it they live in memory, as headless runs do.
    std::unique_ptr<engine::Preferences> prefs;
    if (!options.dataDir.empty())
      prefs = std::make_unique<backends::web::LocalStoragePreferences>();
    bot.session = std::make_unique<BotSession>(options, bot.in, bot.out, std::move(prefs));
    if (!bot.session->Start()) {
      bot.session.reset();  // the run ended, as the desktop binary exits: no command is served
      ExitWebBot(1, "", "onestroke: the game did not become ready\n");
      return 1;
    }
  } catch (const std::exception& e) {
    bot.session.reset();
    ExitWebBot(1, "", std::string("onestroke: ") + e.what() + "\n");
    return 1;
  }
  backends::web::CanvasRendererOptions drawing;
  drawing.labels = WebPictureLabels(options.assetsDir / "ui");
  if (options.assetsDir != kWebAssetsDir) {
    // Another assets folder: web/bot.mjs serves its files under bot-files/assets/.
    std::string root = (std::filesystem::path("/") / options.assetsDir).lexically_normal().string();
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    drawing.fileRoot = root;
    drawing.urlRoot = "bot-files/assets";
    drawing.pictureDir = "bot-files/assets/ui";
  }
  bot.renderer = std::make_unique<backends::web::CanvasSceneRenderer>(std::move(drawing));
  // window.onestroke.state() reads the bot's game as it reads the page's (positions in page
  // pixels, for a tool that looks at the canvas too).
  InstallWebProbe(bot.session->game().context());
  Draw();
  os_bot_ready(BotDriver::LineOf(bot.session->driver().Ready()).c_str());
  return 0;
}

}  // namespace app

// One command line (its bytes as read, without the newline) → the reply line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* onestroke_bot_command(const char* bytes, int length) {
  static std::string reply;
  app::WebBot& bot = app::Bot();
  const std::string line(bytes, length > 0 ? static_cast<std::size_t>(length) : 0);
  if (!bot.session) {
    reply = R"({"ok":false,"error":"the game is not running"})";
  } else if (bot.quit) {
    reply = R"({"ok":false,"error":"the game has quit"})";
  } else if (const std::string why = app::CommandRefusal(line); !why.empty()) {
    reply = app::BotDriver::LineOf(app::Json{{"ok", false}, {"error", why}});
  } else {
    reply = app::BotDriver::LineOf(bot.session->driver().Answer(line, bot.quit));
    app::Draw();
  }
  return reply.c_str();
}

// End of input: the run ends as a quit does, without a reply.
extern "C" EMSCRIPTEN_KEEPALIVE void onestroke_bot_end() {
  app::WebBot& bot = app::Bot();
  if (bot.session && !bot.quit) bot.session->host().engine.Quit();
  bot.quit = true;
}

extern "C" EMSCRIPTEN_KEEPALIVE int onestroke_bot_quitted() { return app::Bot().quit ? 1 : 0; }

// Draws again (a picture the canvas was waiting for arrived); runs no frame.
extern "C" EMSCRIPTEN_KEEPALIVE void onestroke_bot_redraw() { app::Draw(); }
