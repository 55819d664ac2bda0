// The preferences store in the browser: every value under one localStorage key
// ("onestroke.prefs"), written as one JSON object each time, so a SetInts batch is stored whole
// or not at all (localStorage writes one item atomically and synchronously).
//
// A full quota (QuotaExceededError) or storage the page may not use is a refused write:
// PreferencesWriteError with the reason "browser storage full" / "browser storage unavailable",
// and the store's unsaved values and retry do the rest (the game shows "Progress could not be
// saved: <reason>" and writes again at the next write, pause or quit).
//
// A stored value that cannot be read back (not JSON, not an object of 32-bit integers) is
// reported as an error naming the key, copied aside under "onestroke.prefs.damaged" (the last
// damaged copy wins there) and the store starts empty; it is never dropped silently.
#pragma once

#include <map>
#include <string>

#include "engine/preferences.h"

namespace backends::web {

inline constexpr const char* kPrefsKey = "onestroke.prefs";
inline constexpr const char* kDamagedPrefsKey = "onestroke.prefs.damaged";

class LocalStoragePreferences final : public engine::Preferences {
 public:
  // Loads what is stored under `key`; a damaged value is kept aside as described above.
  explicit LocalStoragePreferences(std::string key = kPrefsKey,
                                   std::string damagedKey = kDamagedPrefsKey);

 protected:
  void StoreInts(std::span<const IntEntry> entries) override;
  void EraseKey(std::string_view key) override;
  void EraseAll() override;

 private:
  void Write(const std::map<std::string, int, std::less<>>& values);

  std::string key_, damagedKey_;
  std::map<std::string, int, std::less<>> stored_;  // what localStorage holds
};

}  // namespace backends::web
