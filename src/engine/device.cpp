/*
 * Reads the system clock in milliseconds and shifts instants by the UTC offset in force.
 */
#include <ctime>

#include "engine/services/device_service.h"

namespace engine {

SysTime Device::Now() const {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

LocalTime Device::ToLocal(SysTime instant) const {
  using namespace std::chrono;
  // Rounds down, not towards zero, so instants before 1970 also map to the second containing them.
  const auto whole = floor<seconds>(instant);
  const std::time_t t = system_clock::to_time_t(whole);
  std::tm local{};
  long offset = 0;  // seconds east of UTC in force at `instant`
  if (localtime_r(&t, &local) != nullptr) offset = local.tm_gmtoff;
  return LocalTime(instant.time_since_epoch() + seconds(offset));
}

}  // namespace engine
