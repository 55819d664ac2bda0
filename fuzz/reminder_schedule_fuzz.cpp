// The desktop's reminder schedule file (backends/desktop/reminder_schedule.h): read back from
// the data directory, where anything may have changed it. Refusals are std::runtime_error; what
// is accepted writes out and reads back the same.
#include <cstdlib>
#include <stdexcept>

#include "backends/desktop/reminder_schedule.h"
#include "fuzz_target.h"

ONESTROKE_FUZZ_TARGET(reminder_schedule) {
  backends::desktop::ReminderSchedule schedule;
  try {
    schedule =
        backends::desktop::ReminderSchedule::FromText(fuzz::Text(data, size), "reminders.json");
  } catch (const std::runtime_error&) {
    return 0;
  }
  const std::string text = schedule.ToText();
  if (backends::desktop::ReminderSchedule::FromText(text, "written").ToText() != text) std::abort();
  return 0;
}
