// Lets the process write only a given number of bytes into any file while it lives, so that
// a write fails half-way (SIGXFSZ is ignored meanwhile: the write fails with EFBIG).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

namespace testutil {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  // Whether the platform enforces the limit (the browser build's file system does not).
  static bool Enforced() {
    static const bool enforced = [] {
      char name[] = "/tmp/onestroke-fsize-XXXXXX";
      const int fd = ::mkstemp(name);
      if (fd < 0) return false;
      bool refused;
      {
        FileSizeLimit limit(4);
        refused = ::write(fd, "12345678", 8) != 8;
      }
      ::close(fd);
      ::unlink(name);
      return refused;
    }();
    return enforced;
  }
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_{};
};

}  // namespace testutil
