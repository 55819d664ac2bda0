// PrefsSave: the one way the game writes the player's preferences (progress, settings, what
// was shown once). A write the store refuses (disk full, read-only folder, another copy of
// the game holding the lock) is never an error a caller has to handle:
// - the new values stay in the store's memory, so what the player chose or reached is what
//   the game shows and goes on with;
// - the refusal is logged as an error naming the file and the keys, and OnNotSaved is raised
//   with the notice for the player, "Progress could not be saved: <reason>" (the app shows it
//   as a toast);
// - the store writes the kept values again with its next write and when the app pauses or
//   quits (engine/preferences.h).
// Any other failure (a key longer than the store allows: a programming error) still throws.
//
// Main thread only, like the store.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/preferences.h"

class PrefsSave {
 public:
  using Entry = engine::Preferences::IntEntry;

  // Writes `entries` as one atomic change. True when it is stored, false when it was refused
  // (and told, see above).
  static bool Write(engine::Preferences& prefs, std::span<const Entry> entries);
  static bool Write(engine::Preferences& prefs, std::initializer_list<Entry> entries) {
    return Write(prefs, std::span<const Entry>(entries.begin(), entries.size()));
  }
  static bool Write(engine::Preferences& prefs, std::string_view key, int value) {
    return Write(prefs, {{key, value}});
  }

  // The notice for the player about a refused write: "Progress could not be saved: disk full".
  static std::string Notice(const engine::PreferencesWriteError& error);

 private:
  static constinit engine::Event<const std::string&> notSaved_;

 public:
  // Raised on the main thread for every refused write, with Notice(error).
  static constexpr engine::Sink<const std::string&> OnNotSaved{notSaved_};
};
