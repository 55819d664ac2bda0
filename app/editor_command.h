// `onestroke editor LEVELFILE`: the level editor in a window. The authoring screen shows the
// level's question picture with its markers; drag a marker to move it, click the board to
// add one; Delete or Backspace hides the grabbed (else the last) marker, S saves the file,
// L loads it again, R resets the screen, P plays the layout in the game and Escape comes
// back. The buttons under the board do the same. A level with no shown markers is not saved.
#pragma once

#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>

#include "app_options.h"
#include "backends/sdl/desktop_host.h"

namespace app {

class EditorSession;
class GameApp;

// The editor's window: the desktop host, the composed game around the authoring screen and
// the author's keys. Throws when the level file cannot be read or no window can be made.
class EditorWindow {
 public:
  EditorWindow(const AppOptions& options, const std::filesystem::path& levelFile,
               backends::sdl::DesktopHostOptions window = {});
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  backends::sdl::DesktopHost& host() { return *host_; }
  GameApp& game() { return *game_; }
  EditorSession& session() { return *session_; }
  int Run() { return host_->Run(); }

 private:
  std::unique_ptr<backends::sdl::DesktopHost> host_;  // with the desktop services bound
  std::unique_ptr<GameApp> game_;
  std::unique_ptr<EditorSession> session_;
};

// `options.rest` is {"editor", LEVELFILE}. Returns the exit status: 0 after the window was
// closed, 1 when the file cannot be read or no window can be opened, 2 bad arguments.
int RunEditorCommand(const AppOptions& options, std::ostream& err = std::cerr);

}  // namespace app
