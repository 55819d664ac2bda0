// The bridge to the Android runtime. Off Android every operation throws
// AndroidBridgeError, which the caller lets end its operation: there is no fallback value.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace engine {

struct AndroidBridgeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;

  // Reads a static int field of a class ("android.os.Build$VERSION", "SDK_INT"); the
  // bridge releases its handles also when the read fails.
  virtual std::int32_t GetStaticIntField(std::string_view className,
                                         std::string_view fieldName) = 0;
  // Asks Android, on behalf of the current activity, whether a network is available.
  virtual bool IsNetworkAvailable() = 0;
};

}  // namespace engine
