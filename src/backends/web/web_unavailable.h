// What the page's stand-ins share: a service a browser page does not have says so once, at
// info, the first time the game reaches it, and then answers as a platform without it would.
#pragma once

#include <string>
#include <utility>

#include "engine/log.h"

namespace backends::web {

class UnavailableNotice {
 public:
  explicit UnavailableNotice(std::string what) : what_(std::move(what)) {}

  void Note() {
    if (said_) return;
    said_ = true;
    engine::Log::Info(what_ + " is not available in the browser");
  }
  bool said() const { return said_; }

 private:
  std::string what_;
  bool said_ = false;  // the page has one thread
};

}  // namespace backends::web
