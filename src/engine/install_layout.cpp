/*
 * Derives the helper, asset and icon paths from the running executable's directory, checking the
 * disk on each call and caching nothing. The three lookups all begin with ExecutableDir and give
 * up with an empty path when it fails, so no relative path is ever resolved against the working
 * directory.
 */
#include "engine/install_layout.h"

#include <system_error>

// Set by the build from the install rules; these are the defaults of a plain prefix layout.
#ifndef ONESTROKE_HELPER_DIR_FROM_BIN
#define ONESTROKE_HELPER_DIR_FROM_BIN "../lib/onestroke"
#endif
#ifndef ONESTROKE_DATA_DIR_FROM_BIN
#define ONESTROKE_DATA_DIR_FROM_BIN "../share/onestroke"
#endif
#ifndef ONESTROKE_ICON_FROM_BIN
#define ONESTROKE_ICON_FROM_BIN "../share/icons/hicolor/256x256/apps/onestroke.png"
#endif
#ifndef ONESTROKE_BUILD_TREE_ICON
#define ONESTROKE_BUILD_TREE_ICON "onestroke.png"
#endif

namespace engine {
namespace {

// Uses the non-throwing overload: a path that cannot be checked counts as missing, and the lookup
// moves on to its next candidate.
bool Exists(const std::filesystem::path& path) {
  std::error_code failed;
  return std::filesystem::exists(path, failed);
}

}  // namespace

std::filesystem::path ExecutableDir(std::string* error) {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed || self.empty()) {
    if (error)
      *error = "the game's own path (/proc/self/exe) cannot be read: " +
               (failed ? failed.message() : std::string("empty"));
    return {};
  }
  return self.parent_path();
}

std::filesystem::path HelperFile(std::string_view name, std::string* error) {
  const std::filesystem::path dir = ExecutableDir(error);
  if (dir.empty()) return {};
  // Normalising is purely textual: /usr/bin with ../lib/onestroke and x.so becomes
  // /usr/lib/onestroke/x.so, without following symlinks.
  const std::filesystem::path installed =
      (dir / ONESTROKE_HELPER_DIR_FROM_BIN / name).lexically_normal();
  if (Exists(installed)) return installed;
  // This fallback is returned unchecked and sets no error, so a helper missing from both places
  // shows up only when the caller uses the path.
  return dir / name;
}

std::filesystem::path BundledAssetsDir(std::string* error) {
  const std::filesystem::path dir = ExecutableDir(error);
  if (dir.empty()) return {};
  const std::filesystem::path installed = (dir / ONESTROKE_DATA_DIR_FROM_BIN).lexically_normal();
  if (Exists(installed)) return installed;
  const std::filesystem::path buildTree = dir / "assets";
  if (Exists(buildTree)) return buildTree;
  if (error)
    *error = "the game's assets are neither in " + installed.string() + " nor in " +
             buildTree.string() + " (--assets DIR names another place)";
  return {};
}

std::filesystem::path AppIconFile() {
  // No error string is passed, so a failure here looks the same as having no icon.
  const std::filesystem::path dir = ExecutableDir();
  if (dir.empty()) return {};
  for (const std::filesystem::path& candidate :
       {(dir / ONESTROKE_ICON_FROM_BIN).lexically_normal(), dir / ONESTROKE_BUILD_TREE_ICON}) {
    if (Exists(candidate)) return candidate;
  }
  return {};
}

}  // namespace engine
