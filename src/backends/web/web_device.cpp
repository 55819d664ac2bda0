/*
 * Asks the browser's navigator object for memory and connectivity, with a fallback where it is
 * absent.
 */
#include "backends/web/web_device.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, os_device_memory_gb, (), {
  return (typeof navigator !== 'undefined' && navigator.deviceMemory) ? navigator.deviceMemory : 0;
});
// Only an explicit false counts as offline.
EM_JS(int, os_device_online, (), {
  return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
});
// clang-format on

namespace backends::web {

int WebDevice::TotalRamMegabytes() const {
  const double gb = os_device_memory_gb();
  // The range check keeps the cast within int; 0.5 GB gives 512, and anything above 1024 GB counts
  // as unknown.
  return gb > 0 && gb <= 1024 ? static_cast<int>(gb * 1024) : 0;
}

engine::NetworkReachability WebDevice::Reachability() const {
  return os_device_online() ? engine::NetworkReachability::ViaLocalArea
                            : engine::NetworkReachability::NotReachable;
}

}  // namespace backends::web
