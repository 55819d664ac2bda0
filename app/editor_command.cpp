#include "editor_command.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "editor_session.h"
#include "game_app.h"
#include "platform/desktop/sdl/desktop_host.h"
#include "platform/log.h"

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
  if (event->key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return 1;  // Ctrl+Q quits
  if (const auto key = KeyOf(event->key.keysym.sym)) {
    try {
      static_cast<EditorSession*>(session)->HandleKey(*key);
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
    }
  }
  return 1;
}

// Keeps the key watch installed for as long as the session it calls lives.
class KeyWatch {
 public:
  explicit KeyWatch(EditorSession& session) : session_(&session) {
    SDL_AddEventWatch(WatchKeys, session_);
  }
  ~KeyWatch() { SDL_DelEventWatch(WatchKeys, session_); }
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;

 private:
  EditorSession* session_;
};

class StderrLog {
 public:
  StderrLog()
      : handle_(engine::Log::AddSink([](engine::LogLevel level, std::string_view text) {
          std::fprintf(stderr, "onestroke editor: %s: %.*s\n", engine::LogLevelName(level),
                       static_cast<int>(text.size()), text.data());
        })) {}
  ~StderrLog() { engine::Log::RemoveSink(handle_); }
  StderrLog(const StderrLog&) = delete;
  StderrLog& operator=(const StderrLog&) = delete;

 private:
  int handle_;
};

}  // namespace

int RunEditorCommand(const AppOptions& options, std::ostream& err) {
  if (options.rest.size() != 2) {
    err << "usage: onestroke editor LEVELFILE\n";
    return 2;
  }
  std::string why;
  if (!engine::DesktopDisplayAvailable(&why)) {
    err << "onestroke editor: no display (" << why << ")\n";
    return 1;
  }
  try {
    StderrLog log;
    engine::DesktopHostOptions window;
    window.title = "OneStroke editor: " + options.rest[1];
    window.assetsDir = options.assetsDir;
    // No data directory: plays in the editor keep their progress in memory, away from the
    // player's.
    engine::DesktopHost host(window);
    GameApp game(host.core(), options);
    game.context().startSceneOverride = "NONE";
    EditorSession session(game.context(), options.rest[1]);
    game.Configure();
    session.RegisterScreens();
    game.Start();
    session.Open();
    KeyWatch keys(session);
    return host.Run();
  } catch (const std::exception& e) {
    err << "onestroke editor: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace app
