/*
 * Prints stored analytics events as text lines or as one JSON object per line. RunEventsCommand
 * checks its arguments first, then finds the database, opens it read-only and passes each event it
 * gets to FormatLine or FormatJson. Bad arguments end with status 2 and exceptions with 1, both
 * reported on err, so out carries only the listing, the help or the notice that nothing is
 * recorded.
 */
#include "events_command.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "backends/desktop/desktop_services.h"
#include "backends/desktop/event_store.h"

namespace app {
namespace {

using nlohmann::json;

constexpr long kDefaultCount = 20;

// Event names and texts come from outside (remote config, store pages): control characters
// are escaped so that a listing can never steer the terminal.
std::string Printable(std::string_view text, bool quoteAlways) {
  // Empty text is never plain: it prints as a pair of quotes, so the column does not vanish from
  // the line.
  bool plain = !quoteAlways && !text.empty();
  for (unsigned char c : text) {
    // Spaces and quotes force quoting because the line itself separates fields with spaces. The
    // loop variable is unsigned so that UTF-8 bytes from 0x80 up do not compare as negative and
    // fall below 0x20.
    if (c < 0x20 || c == 0x7f || c == '"' || c == ' ' || c == '\\') plain = false;
  }
  if (plain) return std::string(text);
  // The replace handler substitutes invalid UTF-8; the default handler would throw and end the
  // listing.
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string FormatTime(double unixTime) {
  if (!std::isfinite(unixTime)) return "?";
  const auto whole = static_cast<std::time_t>(std::floor(unixTime));
  // Measured from the floor, so the fraction is not negative even before 1970: -0.25 gives second
  // -1 and 750 ms, printed as 23:59:59.750. Digits past the millisecond are cut, not rounded.
  const int millis = static_cast<int>((unixTime - std::floor(unixTime)) * 1000) % 1000;
  std::tm utc{};
  if (gmtime_r(&whole, &utc) == nullptr) return "?";
  char buffer[40];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buffer, millis);
  return out;
}

std::string FormatValue(const backends::desktop::EventValue& value) {
  // Strings are quoted even when plain, so the text "12" cannot be mistaken for the integer 12.
  if (const auto* text = std::get_if<std::string>(&value)) return Printable(*text, true);
  if (const auto* i32 = std::get_if<std::int32_t>(&value)) return std::to_string(*i32);
  if (const auto* i64 = std::get_if<std::int64_t>(&value)) return std::to_string(*i64);
  if (const auto* d = std::get_if<double>(&value)) {
    // NaN and the infinities are handled before the JSON dump, which would write them as null.
    if (std::isnan(*d)) return "NaN";
    if (std::isinf(*d)) return *d > 0 ? "Infinity" : "-Infinity";
    return json(*d).dump();  // shortest text that reads back as the same double
  }
  return "none";
}

std::string FormatLine(const backends::desktop::StoredEvent& event) {
  std::string line = "#" + std::to_string(event.id) + "  " + FormatTime(event.time) + "  " +
                     Printable(event.service, false) + "  " + Printable(event.name, false);
  for (const auto& param : event.params) {
    line += "  " + Printable(param.name, false) + ":" +
            backends::desktop::EventValueKind(param.value) + "=" + FormatValue(param.value);
  }
  if (!event.paramsError.empty()) line += "  <parameters unreadable: " + event.paramsError + ">";
  return line;
}

// Time stays a plain number of Unix seconds here, unlike in FormatLine. The json type sorts its
// keys, so the output order is id, name, params, service, time whatever the order below.
std::string FormatJson(const backends::desktop::StoredEvent& event) {
  return json{{"id", event.id},
              {"time", event.time},
              {"service", event.service},
              {"name", event.name},
              {"params", json(backends::desktop::EventParamsJson(event.paramsJson))}}
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// The default and the limit are typed into this text, so change them together with kDefaultCount
// and EventStore::kMaxRows.
const char* EventsUsageText() {
  return R"(usage: onestroke [--data-dir DIR] events [--last N] [--json]

Lists the most recent analytics events kept in DIR/events.db, oldest first: id, time (UTC),
service ("first" or "second"), event name, and each parameter as name:kind=value.

options:
  --last N      how many events (default 20, at most 100000)
  --json        one JSON object per line instead
  --data-dir    the game's data directory (default $XDG_DATA_HOME/onestroke,
                else ~/.local/share/onestroke)
  -h, --help    print this help
)";
}

int RunEventsCommand(const AppOptions& options, std::ostream& out, std::ostream& err) {
  if (options.help) {
    out << EventsUsageText();
    return 0;
  }
  long count = kDefaultCount;
  bool asJson = false;
  // Starts at 1 because rest[0] is the command word itself.
  for (std::size_t i = 1; i < options.rest.size(); ++i) {
    const std::string_view arg = options.rest[i];
    std::string_view number;
    if (arg == "--help" || arg == "-h") {
      out << EventsUsageText();
      return 0;
    } else if (arg == "--json") {
      asJson = true;
      continue;
    } else if (arg == "--last" || arg == "-n") {
      if (i + 1 >= options.rest.size()) {
        err << "onestroke events: " << arg << ": needs a number\n";
        return 2;
      }
      // Advancing i consumes the number, so the loop does not read it as an argument of its own.
      number = options.rest[++i];
    } else if (arg.starts_with("--last=")) {
      number = arg.substr(7);
    } else {
      err << "onestroke events: unknown argument '" << arg << "' (see onestroke events --help)\n";
      return 2;
    }
    long value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars stops at the first character it cannot use, so "5x" is caught by the end check,
    // while an empty or overflowing number is caught by ec. If --last is repeated, the final one
    // counts.
    if (ec != std::errc() || end != number.data() + number.size() || value < 1 ||
        value > backends::desktop::EventStore::kMaxRows) {
      err << "onestroke events: --last: expected a whole number from 1 to "
          << backends::desktop::EventStore::kMaxRows << ", got '" << number << "'\n";
      return 2;
    }
    count = value;
  }

  std::filesystem::path file;
  try {
    file = (options.dataDir.empty() ? backends::desktop::DefaultDataDir() : options.dataDir) /
           "events.db";
  } catch (const std::exception& e) {
    err << "onestroke events: " << e.what() << "\n";
    return 1;
  }
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) {
    out << "no events recorded yet (" << file.string() << " does not exist)\n";
    return 0;
  }
  try {
    backends::desktop::EventStore store(file, backends::desktop::EventStore::Access::ReadOnly);
    const auto events = store.Last(static_cast<std::size_t>(count));
    // The summary line is left out of JSON mode so that each output line parses as an object.
    if (!asJson) {
      out << events.size() << " of " << store.Count() << " events in " << file.string() << "\n";
    }
    for (const auto& event : events)
      out << (asJson ? FormatJson(event) : FormatLine(event)) << "\n";
  } catch (const std::exception& e) {
    err << "onestroke events: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace app
