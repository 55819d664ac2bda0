#include "save_data.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "backends/sqlite/sqlite_preferences.h"

namespace app {

std::unique_ptr<engine::Preferences> OpenPreferences(const std::filesystem::path& dataDir) {
  if (dataDir.empty()) return nullptr;
  std::error_code error;
  std::filesystem::create_directories(dataDir, error);
  if (error) {
    throw std::runtime_error("data directory \"" + dataDir.string() +
                             "\" cannot be made: " + error.message());
  }
  return std::make_unique<backends::sqlite::SqlitePreferences>(dataDir / "prefs.db");
}

}  // namespace app
