#include "backends/desktop/desktop_device.h"

#include <unistd.h>

namespace engine {

namespace {
int MachineRamMegabytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}
}  // namespace

int DesktopDevice::TotalRamMegabytes() const { return MachineRamMegabytes(); }

}  // namespace engine
