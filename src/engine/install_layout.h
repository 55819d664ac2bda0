// Where the game's own files are, found from the running executable's path so that the game
// runs from any install prefix and from its build tree alike, with nothing of the source
// checkout needed.
//
// Installed (cmake --install, the Debian package):
//   <prefix>/bin/onestroke             the game
//   <prefix>/lib/onestroke/            its helper modules and executables (libonestroke_http.so,
//                                      every other helper the game loads or starts)
//   <prefix>/share/onestroke/          the bundled assets
//   <prefix>/share/icons/hicolor/...   the game's icon
// Build tree: the helpers sit next to the executable, and `assets` beside it leads to the
// assets (CMake links it to the checkout's folder). The installed layout is looked for first.
// The relative paths come from the build (the install rules in CMakeLists.txt set them).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The directory of the running executable (/proc/self/exe); empty, with the reason in `error`
// (when given), when that cannot be read.
std::filesystem::path ExecutableDir(std::string* error = nullptr);

// The game's helper module or executable `name`: <exe dir>/<private lib dir>/name when that
// exists, else <exe dir>/name. Empty, with `error`, when the executable's path is unknown.
std::filesystem::path HelperFile(std::string_view name, std::string* error = nullptr);

// The bundled assets: <exe dir>/<data dir> when it exists (installed), else <exe dir>/assets
// (the build tree). Empty, with `error` naming every place looked at, when neither exists.
std::filesystem::path BundledAssetsDir(std::string* error = nullptr);

// The game's icon as a file (the installed 256 px PNG, else the build tree's copy next to the
// executable); empty when there is none.
std::filesystem::path AppIconFile();

}  // namespace engine
