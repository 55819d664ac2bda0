// `onestroke reminders [--all] [--json]`: lists the reminders the desktop game scheduled, from
// the data directory's schedule (reminders.json), in posting order.
#pragma once

#include <iostream>
#include <ostream>

#include "app_options.h"

namespace app {

// `options.rest` starts with "reminders"; the data directory is --data-dir, else the default.
// Returns the exit status: 0 listed (or none scheduled), 1 the schedule cannot be read, 2 bad
// arguments. Errors go to `err`.
int RunRemindersCommand(const AppOptions& options, std::ostream& out,
                        std::ostream& err = std::cerr);

const char* RemindersUsageText();

}  // namespace app
