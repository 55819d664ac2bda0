/*
 * Turns the store's write exception into a log line, a raised notice and a false result; other
 * exceptions pass through.
 */
#include "util/prefs_save.h"

#include "engine/log.h"

// Constant initialisation makes the event ready before any dynamic initialiser could subscribe.
constinit engine::Event<const std::string&> PrefsSave::notSaved_;

std::string PrefsSave::Notice(const engine::PreferencesWriteError& error) {
  return "Progress could not be saved: " + error.reason();
}

bool PrefsSave::Write(engine::Preferences& prefs, std::span<const Entry> entries) {
  try {
    prefs.SetInts(entries);
    return true;
  } catch (const engine::PreferencesWriteError& error) {
    engine::Log::Error(std::string("progress not saved: ") + error.what());
    notSaved_.Raise(Notice(error));
    return false;
  }
}
