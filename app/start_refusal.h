// What the player is told when the game does not start: a title and a text in the player's
// terms (what happened, the file or folder, what to do), shown in a message window on the
// desktop, since a game started from a menu has no terminal to read, and on stderr always.
#pragma once

#include <exception>
#include <string>

namespace app {

struct StartRefusal {
  std::string title;
  std::string text;  // paragraphs separated by blank lines
};

// The refusal for an error that ended the start: another copy of the game on the data folder
// (DataFolderInUse), a preferences store that cannot be opened
// (backends::sqlite::PreferencesOpenError: damaged, or unreachable for now; the file is kept either
// way), or anything else, shown with its message.
StartRefusal DescribeStartRefusal(const std::exception& error);

// Writes "onestroke: <text>" to stderr and, when `window`, shows the refusal in a message
// window (SDL_ShowSimpleMessageBox) until the player closes it. A message window that cannot
// be shown (no display after all) leaves the stderr line.
void ShowStartRefusal(const StartRefusal& refusal, bool window);

}  // namespace app
