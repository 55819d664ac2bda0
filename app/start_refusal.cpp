/*
 * Turns the exception that ended a start into a title and a text, then shows them.
 * DescribeStartRefusal picks the wording by the exception's dynamic type and falls back to its
 * what(). ShowStartRefusal writes to stderr before it tries a window, so the text is out even when
 * the window fails.
 */
#include "start_refusal.h"

#include <SDL.h>

#include <cstdio>

#include "backends/sqlite/sqlite_preferences.h"
#include "save_data.h"

namespace app {

StartRefusal DescribeStartRefusal(const std::exception& error) {
  if (const auto* inUse = dynamic_cast<const DataFolderInUse*>(&error)) {
    return {"OneStroke is already running",
            "OneStroke is already running with the save data in this folder:\n" +
                inUse->dir().string() +
                "\n\nSwitch to the game's window, or close it before you start OneStroke "
                "again. Nothing was changed."};
  }
  if (const auto* prefs = dynamic_cast<const backends::sqlite::PreferencesOpenError*>(&error)) {
    const std::string file = "File: " + prefs->file().string();
    // A damaged file has to be moved aside, while a failed open may pass once access, disk space
    // or another program's hold is sorted out, so the advice differs.
    if (prefs->damaged()) {
      return {"OneStroke cannot start",
              "Your saved progress cannot be read: " + prefs->reason() + ".\n\n" + file +
                  "\n\nThe file has been left as it is. To play with new progress, move it out "
                  "of its folder (keep it if you want to try to recover it), then start "
                  "OneStroke again.\n\nDetails: " +
                  prefs->what()};
    }
    return {"OneStroke cannot start",
            "Your saved progress cannot be opened: " + prefs->reason() + ".\n\n" + file +
                "\n\nThe file has been left as it is. Check that you may write to its folder, "
                "that the disk has free space and that no other program holds the file, then "
                "start OneStroke again.\n\nDetails: " +
                prefs->what()};
  }
  return {"OneStroke cannot start", error.what()};
}

void ShowStartRefusal(const StartRefusal& refusal, bool window) {
  std::fprintf(stderr, "onestroke: %s\n", refusal.text.c_str());
  if (!window) return;
  // SDL allows this call even before SDL_Init, so a start that failed early can still show its
  // message.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, refusal.title.c_str(), refusal.text.c_str(),
                               nullptr) != 0)
    std::fprintf(stderr, "onestroke: the message window cannot be shown: %s\n", SDL_GetError());
}

}  // namespace app
