/*
 * Prints the saved reminder schedule as text or as JSON lines. Arguments are checked first, then
 * the whole schedule is loaded, and only then does listing begin, so a bad argument or an
 * unreadable schedule writes nothing to `out`.
 */
#include "reminders_command.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "backends/desktop/desktop_services.h"
#include "backends/desktop/reminder_schedule.h"
#include "local_time_text.h"

namespace app {

namespace {

using nlohmann::json;

// Titles and texts come from remote configuration: written as JSON strings, so control
// characters can never steer the terminal.
std::string Quoted(std::string_view text) {
  // Indent -1 keeps the string on one line, and a line break inside it becomes \n. Text that is
  // not ASCII stays readable, and invalid UTF-8 is replaced instead of making dump throw.
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

const char* RemindersUsageText() {
  return R"(usage: onestroke [--data-dir DIR] reminders [--all] [--json]

Lists the reminders the game scheduled when it last went to the background or quit, kept in
DIR/reminders.json: id, fire time (local), channel, title and text.

options:
  --all         also the ones that have fallen due (shown)
  --json        one JSON object per line instead
  --data-dir    the game's data directory (default $XDG_DATA_HOME/onestroke,
                else ~/.local/share/onestroke)
  -h, --help    print this help
)";
}

int RunRemindersCommand(const AppOptions& options, std::ostream& out, std::ostream& err) {
  if (options.help) {
    out << RemindersUsageText();
    return 0;
  }
  bool all = false, asJson = false;
  // Starts at 1 to skip the word "reminders". The first argument that ends the run decides:
  // "--help" before an unknown word returns 0, after it 2.
  for (std::size_t i = 1; i < options.rest.size(); ++i) {
    const std::string_view arg = options.rest[i];
    if (arg == "--help" || arg == "-h") {
      out << RemindersUsageText();
      return 0;
    } else if (arg == "--all") {
      all = true;
    } else if (arg == "--json") {
      asJson = true;
    } else {
      err << "onestroke reminders: unknown argument '" << arg
          << "' (see onestroke reminders --help)\n";
      return 2;
    }
  }
  std::filesystem::path file;
  backends::desktop::ReminderSchedule schedule;
  try {
    // Inside the try, so that a failure to find the default directory also ends with status 1.
    file = (options.dataDir.empty() ? backends::desktop::DefaultDataDir() : options.dataDir) /
           "reminders.json";
    schedule = backends::desktop::ReminderSchedule::Load(file);
  } catch (const std::exception& e) {
    err << "onestroke reminders: " << e.what() << "\n";
    return 1;
  }
  std::size_t listed = 0;
  // Adds 1 for each reminder that will be listed, by the same rule as the loop below. With three
  // reminders, one of them shown, this gives 2, or 3 with --all.
  for (const auto& r : schedule.reminders) listed += all || !r.shown;
  // Left out for JSON, so that each output line parses as an object.
  if (!asJson) {
    out << listed << (listed == 1 ? " reminder" : " reminders") << (all ? "" : " scheduled")
        << " in " << file.string() << "\n";
  }
  for (const auto& r : schedule.reminders) {
    if (!all && r.shown) continue;
    if (asJson) {
      out << json{{"id", r.id},           {"fireTime", FormatLocalTime(r.fireTime)},
                  {"channel", r.channel}, {"title", r.title},
                  {"text", r.text},       {"shown", r.shown}}
                 .dump(-1, ' ', false, json::error_handler_t::replace)
          << "\n";
    } else {
      out << "#" << r.id << "  " << FormatLocalTime(r.fireTime) << "  " << Quoted(r.channel) << "  "
          << Quoted(r.title) << "  " << Quoted(r.text) << (r.shown ? "  (shown)" : "") << "\n";
    }
  }
  return 0;
}

}  // namespace app
