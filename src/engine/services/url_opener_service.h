// Opens an address outside the app: the system browser, or the store for store pages.
#pragma once

#include <string_view>

namespace engine {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the address was handed to the system, false when it was refused.
  virtual bool Open(std::string_view url) = 0;
};

}  // namespace engine
