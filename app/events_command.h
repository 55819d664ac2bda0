// `onestroke events [--last N] [--json]`: lists the most recent analytics events that the
// desktop services kept in the data directory's event store (events.db), oldest first.
#pragma once

#include <iostream>
#include <ostream>

#include "app_options.h"

namespace app {

// `options.rest` starts with "events"; the data directory is --data-dir, else the default
// (backends::desktop::DefaultDataDir). Returns the process exit status: 0 listed (or nothing
// recorded yet), 1 the store cannot be read, 2 bad arguments. Errors go to `err`.
int RunEventsCommand(const AppOptions& options, std::ostream& out, std::ostream& err = std::cerr);

const char* EventsUsageText();

}  // namespace app
