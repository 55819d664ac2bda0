/*
 * Answers from build-time macros, the system's memory figures and the clock; reachability is a
 * fixed value.
 */
#include "backends/desktop/desktop_device.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace backends::desktop {

engine::RuntimePlatform DesktopDevice::Platform() const {
#if defined(_WIN32)
  return engine::RuntimePlatform::Windows;
#elif defined(__APPLE__)
  return engine::RuntimePlatform::MacOS;
#else
  return engine::RuntimePlatform::Linux;
#endif
}

int DesktopDevice::TotalRamMegabytes() const {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a value it cannot tell, which the unsigned casts below would turn into a
  // huge size.
  if (pages <= 0 || pageSize <= 0) return 0;
  // Multiplied in 64 bits because long can be 32: 4194304 pages of 4096 bytes are 17179869184
  // bytes, giving 16384.
  const std::uint64_t megabytes =
      static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / (1024 * 1024);
  return megabytes > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(megabytes);
}

engine::NetworkReachability DesktopDevice::Reachability() const {
  reachability_.Note();
  return engine::NetworkReachability::ViaLocalArea;
}

engine::LocalTime DesktopDevice::LocalNow() const { return ToLocal(Now()); }

}  // namespace backends::desktop
