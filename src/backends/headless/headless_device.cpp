/*
 * Derives the clock from a start instant plus the scheduler's time, and local time from that
 * instant plus the zone's offset. SetLocalNow works backwards through the same sums to find the
 * start, so Now and LocalNow agree with it.
 */
#include "backends/headless/headless_device.h"

#include <algorithm>
#include <cmath>

namespace backends::headless {

namespace {

engine::LocalTime DefaultStart() {
  using namespace std::chrono;
  return engine::LocalTime(local_days{year{2024} / January / 1} + hours{12});
}

std::chrono::milliseconds ToMilliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
}

}  // namespace

engine::SysTime HeadlessDevice::Now() const {
  const engine::SysTime start =
      startSet_ ? start_
                : engine::SysTime(DefaultStart().time_since_epoch() - OffsetAt(engine::SysTime()));
  return start + ToMilliseconds(scheduler_.Now());
}

engine::LocalTime HeadlessDevice::ToLocal(engine::SysTime instant) const {
  return engine::LocalTime(instant.time_since_epoch() + OffsetAt(instant));
}

engine::LocalTime HeadlessDevice::LocalNow() const { return ToLocal(Now()); }

void HeadlessDevice::SetLocalNow(engine::LocalTime now) {
  // The offset in force at the instant this local time names (the earlier one in a fold).
  engine::SysTime instant(now.time_since_epoch() -
                          OffsetAt(engine::SysTime(now.time_since_epoch())));
  // The first guess read the local time as UTC, which can pick the wrong side of a change. With
  // +120 minutes becoming +60 at 01:00 UTC, local 01:30 first gives 00:30 UTC, where +120 holds,
  // so the result is 23:30 the day before.
  instant = engine::SysTime(now.time_since_epoch() - OffsetAt(instant));
  // Takes off the time already run, which Now adds back.
  start_ = instant - ToMilliseconds(scheduler_.Now());
  startSet_ = true;
}

void HeadlessDevice::AddOffsetChange(engine::SysTime from, std::chrono::minutes offset) {
  zone_.emplace_back(from, offset);
  // Stable, so of two changes at the same instant the one added last wins in OffsetAt.
  std::stable_sort(zone_.begin(), zone_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::chrono::minutes HeadlessDevice::OffsetAt(engine::SysTime instant) const {
  // Applies to instants before the first entry; otherwise the last entry not after `instant` wins,
  // which needs the sorted order.
  std::chrono::minutes offset = zone_.front().second;
  for (const auto& [from, value] : zone_) {
    if (from <= instant) offset = value;
  }
  return offset;
}

}  // namespace backends::headless
