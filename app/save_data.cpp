/*
 * Prepares the data directory in two independent steps: a lock that admits one process, and the
 * SQLite store. Both make the directory when it is missing, but only OpenPreferences throws when
 * that fails; the lock leaves it to that call. An empty path turns both off.
 */
#include "save_data.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "backends/sqlite/sqlite_preferences.h"
#include "engine/log.h"
#include "engine/os_error.h"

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

DataFolderInUse::DataFolderInUse(std::filesystem::path dir)
    : std::runtime_error("data directory \"" + dir.string() +
                         "\" is in use by another copy of the game"),
      dir_(std::move(dir)) {}

DataFolderLock::DataFolderLock(const std::filesystem::path& dataDir) {
  if (dataDir.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(dataDir, error);
  if (error) return;  // OpenPreferences says why
  const std::filesystem::path file = dataDir / "onestroke.lock";
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  // flock needs no write access, so an existing lock file this user may only read can still be
  // locked; this open creates nothing.
  if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd_ < 0) {
    engine::Log::Warning("data directory \"" + dataDir.string() + "\" cannot be locked (" +
                         engine::OsErrorReason(errno) +
                         "); a second copy of the game would not be stopped");
    return;
  }
  int rc;
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; a call interrupted
  // by a signal is repeated.
  do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return;
  // Saved first, since close may overwrite errno. The descriptor is closed here because the
  // destructor does not run when a constructor throws.
  const int cause = errno;
  ::close(fd_);
  fd_ = -1;
  if (cause == EWOULDBLOCK) throw DataFolderInUse(dataDir);
  engine::Log::Warning("data directory \"" + dataDir.string() + "\" cannot be locked (" +
                       engine::OsErrorReason(cause) +
                       "); a second copy of the game would not be stopped");
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace app
