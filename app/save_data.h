// The player's save data in a data directory: the preferences store both hosts use.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/preferences.h"

namespace app {

// The SQLite preferences store `dataDir`/prefs.db, the directory made when missing; null for
// an empty `dataDir` (a host then keeps preferences in memory). Throws std::runtime_error
// when the directory cannot be made or the store cannot be opened.
std::unique_ptr<engine::Preferences> OpenPreferences(const std::filesystem::path& dataDir);

}  // namespace app
