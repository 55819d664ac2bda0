// `onestroke editor LEVELFILE`: the level editor in a window. The authoring screen shows the
// level's question picture with its markers; drag a marker to move it, click the board to
// add one; Delete or Backspace hides the grabbed (else the last) marker, S saves the file,
// L loads it again, R resets the screen, P plays the layout in the game and Escape comes
// back. The buttons under the board do the same. A level with no shown markers is not saved.
#pragma once

#include <iostream>
#include <ostream>

#include "app_options.h"

namespace app {

// `options.rest` is {"editor", LEVELFILE}. Returns the exit status: 0 after the window was
// closed, 1 when the file cannot be read or no window can be opened, 2 bad arguments.
int RunEditorCommand(const AppOptions& options, std::ostream& err = std::cerr);

}  // namespace app
