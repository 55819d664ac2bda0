// Device queries: what the game asks about the machine it runs on.
#pragma once

#include <chrono>

#include "engine/enum_names.h"

namespace engine {

// Browser: the game runs in a web page, whatever system lies under the browser.
enum class RuntimePlatform { Android, IPhone, Linux, Windows, MacOS, Browser };

// The platform's own reachability report: only "not reachable" is told apart by the game.
enum class NetworkReachability { NotReachable, ViaCarrierData, ViaLocalArea };

inline std::string_view EnumName(NetworkReachability value) {  // "ViaLocalArea"
  constexpr NameTable<NetworkReachability, 3> kNames{
      {{NetworkReachability::NotReachable, "NotReachable"},
       {NetworkReachability::ViaCarrierData, "ViaCarrierData"},
       {NetworkReachability::ViaLocalArea, "ViaLocalArea"}}};
  return NameOf(kNames, value);
}

// Wall-clock time in the device's time zone, as a calendar time without zone.
using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;
// An instant, independent of any zone (UTC).
using SysTime = std::chrono::sys_time<std::chrono::milliseconds>;

class Device {
 public:
  virtual ~Device() = default;

  virtual RuntimePlatform Platform() const = 0;          // the platform the app runs on
  virtual bool IsEditor() const = 0;                     // runs inside the authoring editor
  virtual int TotalRamMegabytes() const = 0;             // total system memory, in MB
  virtual NetworkReachability Reachability() const = 0;  // the platform's reachability report
  virtual LocalTime LocalNow() const = 0;                // the current local wall-clock time

  // The current instant, and an instant as the device's local wall-clock time. Durations are
  // added to instants, so a daylight-saving change does not move what they point at. These
  // defaults read the system clock and the process's time zone (TZ).
  virtual SysTime Now() const;
  virtual LocalTime ToLocal(SysTime instant) const;
};

}  // namespace engine
