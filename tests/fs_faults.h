// File systems that fail the way a player's disk does, for tests of the stores and the game:
// a small tmpfs that a test fills up, and a folder mounted read-only.
//
// Tests run as root here, where permission bits stop no write, so both are real mounts.
// They are made in a mount namespace of the test process alone (unshare), so they vanish
// with it even if the test crashes, and nothing else on the machine sees them. Where the
// process may not do that (no CAP_SYS_ADMIN, threads already running), the helpers return
// false with the reason, and the test skips with it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs_faults {

inline std::string Errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Gives this process its own copy of the mount table (once).
inline bool PrivateMounts(std::string& why) {
  static int state = 0;  // 0 not tried, 1 done, -1 refused
  static std::string reason;
  if (state == 0) {
    if (unshare(CLONE_NEWNS) != 0) {
      reason = Errno("unshare(CLONE_NEWNS)");
      state = -1;
    } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason = Errno("making mounts private");
      state = -1;
    } else {
      state = 1;
    }
  }
  why = reason;
  return state == 1;
}

// A tmpfs of `bytes` mounted on `dir` (which must exist) for the test's lifetime.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
    if (!PrivateMounts(why_)) return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = Errno("mounting a tmpfs");
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }

  // Writes a filler file until the disk is full (ENOSPC).
  void Fill() {
    const std::filesystem::path filler = dir_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    if (::write(fd, block.data(), 1) < 0) {
    }  // the last partial page, if any
    ::close(fd);
  }
  // Space returns.
  void Free() {
    std::error_code ignored;
    std::filesystem::remove(dir_ / "filler", ignored);
  }

 private:
  std::filesystem::path dir_;
  std::string why_;
  bool mounted_ = false;
};

// `dir` bound onto itself read-only for the test's lifetime: what it holds stays readable.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& dir) : dir_(dir) {
    if (!PrivateMounts(why_)) return;
    if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      why_ = Errno("bind-mounting the folder");
      return;
    }
    mounted_ = true;
    if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      why_ = Errno("remounting the folder read-only");
      return;
    }
    readOnly_ = true;
  }
  ~ReadOnlyFolder() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool ok() const { return readOnly_; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path dir_;
  std::string why_;
  bool mounted_ = false;
  bool readOnly_ = false;
};

}  // namespace fs_faults
