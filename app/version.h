#pragma once

namespace app {
// The program's version, as built (set once, in CMakeLists.txt).
const char* Version();
// The desktop's name for the game: its desktop entry (<id>.desktop), icon name, window class
// and AppStream id.
const char* AppId();
}  // namespace app
