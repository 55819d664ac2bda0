// What the desktop stand-ins share: a service the desktop does not have says so once, at
// info, the first time the game reaches it, and then answers as a platform without it would.
#pragma once

#include <atomic>
#include <string>

#include "engine/log.h"

namespace backends::desktop {

class UnavailableNotice {
 public:
  // `what` names the missing service ("ad network", "haptics").
  explicit UnavailableNotice(std::string what) : what_(std::move(what)) {}

  // Safe from any thread; logs on the first call only.
  void Note() {
    if (!said_.exchange(true, std::memory_order_relaxed))
      engine::Log::Info(what_ + " is not available on the desktop");
  }
  bool said() const { return said_.load(std::memory_order_relaxed); }

 private:
  std::string what_;
  std::atomic<bool> said_{false};
};

}  // namespace backends::desktop
