/*
 * Turns the reminder schedule into JSON text and back, and reads and writes it as a file. Loading
 * reads the file under a size cap, parses it with a depth limit and then checks each field by type
 * and range before it enters the result. The first bad field throws with its place in the
 * document, so a caller gets a whole schedule or none.
 */
#include "backends/desktop/reminder_schedule.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "engine/outside_data.h"

namespace backends::desktop {

namespace {

using json = engine::DataJson;
constexpr int kMaxDepth = 8;

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  throw std::runtime_error(where + ": " + why);
}

// The returned reference points into the document, which must outlive it. A missing key is an
// error, so there are no optional fields.
const json& Field(const json& object, const char* key, const std::string& where) {
  if (!object.is_object()) Fail(where, "expected an object");
  auto it = object.find(key);
  if (it == object.end()) Fail(where, std::string("missing \"") + key + "\"");
  return *it;
}

std::string Text(const json& object, const char* key, const std::string& where) {
  const json& v = Field(object, key, where);
  if (!v.is_string()) Fail(where, std::string("\"") + key + "\" must be text");
  return v.get<std::string>();
}

long long Whole(const json& object, const char* key, const std::string& where, long long min,
                long long max) {
  const json& v = Field(object, key, where);
  if (!v.is_number_integer()) Fail(where, std::string("\"") + key + "\" must be a whole number");
  // An unsigned value above max is replaced by max + 1 before the conversion to signed, which
  // could otherwise wrap it to a negative number. With max 4, an input of 2^63 becomes 5 and fails
  // the range check below. This needs max to be less than the largest long long.
  const long long n =
      v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(max)
          ? max + 1
          : v.get<long long>();
  if (n < min || n > max) Fail(where, std::string("\"") + key + "\" is out of range");
  return n;
}

}  // namespace

std::string ReminderSchedule::ToText() const {
  json doc{{"nextId", nextId}, {"channels", json::array()}, {"reminders", json::array()}};
  for (const auto& c : channels)
    doc["channels"].push_back({{"id", c.id},
                               {"name", c.name},
                               {"description", c.description},
                               {"importance", static_cast<int>(c.importance)}});
  for (const auto& r : reminders)
    doc["reminders"].push_back({{"id", r.id},
                                {"channel", r.channel},
                                {"title", r.title},
                                {"text", r.text},
                                {"largeIcon", r.largeIcon},
                                {"fireInstantMs", r.fireInstant.time_since_epoch().count()},
                                {"fireLocalMs", r.fireTime.time_since_epoch().count()},
                                {"shown", r.shown}});
  // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw,
  // and one bad title would then stop the whole schedule from being saved.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

ReminderSchedule ReminderSchedule::FromText(std::string_view text, const std::string& where) {
  const json doc = engine::ParseJson(text, where, {kMaxFileBytes, kMaxDepth});
  // 2^50 milliseconds is roughly 35,700 years either side of the epoch.
  constexpr long long kMaxMs = 1LL << 50;  // far beyond any calendar date in use
  ReminderSchedule s;
  // Read before the reminders because each reminder's id is checked against it.
  s.nextId = static_cast<int>(Whole(doc, "nextId", where, 1, std::numeric_limits<int>::max()));
  const json& channels = Field(doc, "channels", where);
  const json& reminders = Field(doc, "reminders", where);
  if (!channels.is_array() || !reminders.is_array())
    Fail(where, "\"channels\" and \"reminders\" must be lists");
  if (reminders.size() > kMaxReminders || channels.size() > kMaxReminders)
    Fail(where, "more than " + std::to_string(kMaxReminders) + " entries");
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const std::string at = where + ": channels[" + std::to_string(i) + "]";
    engine::NotificationChannel c;
    c.id = Text(channels[i], "id", at);
    c.name = Text(channels[i], "name", at);
    c.description = Text(channels[i], "description", at);
    // The range check comes before the cast, so a number outside 0 to 4 never becomes an enum
    // value.
    c.importance =
        static_cast<engine::NotificationImportance>(Whole(channels[i], "importance", at, 0, 4));
    s.channels.push_back(std::move(c));
  }
  for (std::size_t i = 0; i < reminders.size(); ++i) {
    const std::string at = where + ": reminders[" + std::to_string(i) + "]";
    const json& r = reminders[i];
    ScheduledReminder out;
    out.id = static_cast<int>(Whole(r, "id", at, 1, std::numeric_limits<int>::max()));
    out.channel = Text(r, "channel", at);
    out.title = Text(r, "title", at);
    out.text = Text(r, "text", at);
    out.largeIcon = Text(r, "largeIcon", at);
    out.fireInstant =
        engine::SysTime(std::chrono::milliseconds(Whole(r, "fireInstantMs", at, -kMaxMs, kMaxMs)));
    out.fireTime =
        engine::LocalTime(std::chrono::milliseconds(Whole(r, "fireLocalMs", at, -kMaxMs, kMaxMs)));
    const json& shown = Field(r, "shown", at);
    if (!shown.is_boolean()) Fail(at, "\"shown\" must be true or false");
    out.shown = shown.get<bool>();
    // Keeps every stored id below nextId, so that an id taken from nextId cannot match a stored
    // one. With nextId 5, id 4 is accepted and id 5 refused; with nextId 1 the reminder list must
    // be empty.
    if (out.id >= s.nextId) Fail(at, "\"id\" is not below \"nextId\"");
    s.reminders.push_back(std::move(out));
  }
  return s;
}

// Only a missing file gives the empty schedule. Other read errors and malformed content are thrown
// on, so a damaged file is not mistaken for a fresh start.
ReminderSchedule ReminderSchedule::Load(const std::filesystem::path& file) {
  std::string text;
  try {
    text = engine::ReadFileCapped(file, kMaxFileBytes);
  } catch (const engine::FileError& e) {
    if (e.missing()) return {};
    throw;
  }
  return FromText(text, file.string());
}

// The text is built completely before the write begins, so a failure while building it leaves the
// existing file as it was.
void ReminderSchedule::Save(const std::filesystem::path& file) const {
  engine::WriteFileAtomically(file, ToText());
}

}  // namespace backends::desktop
