#include "editor_command.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "backends/desktop/desktop_services.h"
#include "backends/sdl/desktop_host.h"
#include "desktop_game.h"
#include "editor_session.h"
#include "engine/log.h"
#include "game_app.h"

namespace app {

namespace {

std::optional<EditorKey> KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_DELETE:
    case SDLK_BACKSPACE:
      return EditorKey::Hide;
    case SDLK_s:
      return EditorKey::Save;
    case SDLK_l:
      return EditorKey::Load;
    case SDLK_r:
      return EditorKey::Reset;
    case SDLK_p:
      return EditorKey::Play;
    case SDLK_ESCAPE:
      return EditorKey::Back;
    default:
      return std::nullopt;
  }
}

// Sees every event as SDL queues it, during the host's event pumping on the main thread,
// between frames; the host still gets every event.
int WatchKeys(void* session, SDL_Event* event) {
  if (event->type != SDL_KEYDOWN || event->key.repeat != 0) return 1;
  // Shift is not in the mask, so Shift+S saves just as S does.
  if (event->key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return 1;  // Ctrl+Q quits
  if (const auto key = KeyOf(event->key.keysym.sym)) {
    // An exception must not unwind through SDL, which calls this watch from C. It is logged and
    // the editor goes on.
    try {
      static_cast<EditorSession*>(session)->HandleKey(*key);
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
    }
  }
  return 1;
}


}  // namespace

EditorWindow::EditorWindow(const AppOptions& options, const std::filesystem::path& levelFile,
                           backends::sdl::DesktopHostOptions window) {
  if (window.title == backends::sdl::DesktopHostOptions{}.title)
    window.title = "OneStroke editor: " + levelFile.string();
  if (window.assetsDir.empty()) window.assetsDir = options.assetsDir;
  // No data directory: plays in the editor keep their progress (and their analytics events)
  // in memory, away from the player's.
  DesktopSetup setup;
  setup.window = std::move(window);
  DesktopComposition composed = ComposeDesktop(setup);
  host_ = std::move(composed.host);
  game_ = std::make_unique<GameApp>(host_->core(), options);
  game_->context().startSceneOverride = "NONE";
  // The ad network of the host's service set, so the ad screen hides its banner strip; in the
  // editor it fills nothing.
  game_->context().adNetwork = &composed.services->ads();
  game_->context().adsShown = false;
  session_ = std::make_unique<EditorSession>(game_->context(), levelFile);
  game_->Configure();
  session_->RegisterScreens();
  game_->Start();
  session_->Open();
  SDL_AddEventWatch(WatchKeys, session_.get());
}

EditorWindow::~EditorWindow() {
  // The watch goes first, matched by the same function and session pointer, so no key reaches a
  // destroyed session. The session refers to the game's context and the game to the host's core,
  // hence the order of the resets.
  if (session_) SDL_DelEventWatch(WatchKeys, session_.get());
  session_.reset();
  game_.reset();
  host_.reset();
}

int RunEditorCommand(const AppOptions& options, std::ostream& err) {
  if (options.rest.size() != 2) {
    err << "usage: onestroke editor LEVELFILE\n";
    return 2;
  }
  std::string why;
  if (!backends::sdl::DesktopDisplayAvailable(&why)) {
    err << "onestroke editor: no display (" << why << ")\n";
    return 1;
  }
  try {
    engine::StderrLogSink log("onestroke editor");
    backends::sdl::DesktopHostOptions host;
    host.windowWidth = options.windowWidth;
    host.windowHeight = options.windowHeight;
    host.fontFile = options.fontFile;
    EditorWindow window(options, options.rest[1], host);
    return window.Run();
  } catch (const std::exception& e) {
    err << "onestroke editor: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
