/*
 * Converts between local times and fixed-width text with the chrono calendar types, without a time
 * zone lookup. Parsing checks the shape first and the ranges after, and it accepts what formatting
 * writes for four-digit years.
 */
#include "local_time_text.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace app {

std::string FormatLocalTime(engine::LocalTime time) {
  using namespace std::chrono;
  // Rounds down even before 1970, so the time of day is never negative: one second before the
  // epoch gives 1969-12-31 and 23:59:59.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> clock{time - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::optional<engine::LocalTime> ParseLocalTime(std::string_view text) {
  using namespace std::chrono;
  // Checks the digits itself, because from_chars would take a minus sign or stop early at a stray
  // character.
  auto number = [&](std::size_t at, std::size_t length, int& out) {
    if (at + length > text.size()) return false;
    for (std::size_t i = at; i < at + length; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    std::from_chars(text.data() + at, text.data() + at + length, out);
    return true;
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // With the length known, the fixed indexes below are in range; index 16 is read only for the
  // longer form.
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  if (!number(0, 4, y) || text[4] != '-' || !number(5, 2, mo) || text[7] != '-' ||
      !number(8, 2, d) || text[10] != 'T' || !number(11, 2, h) || text[13] != ':' ||
      !number(14, 2, mi))
    return std::nullopt;
  if (text.size() == 19 && (text[16] != ':' || !number(17, 2, s))) return std::nullopt;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                            day{static_cast<unsigned>(d)}};
  // ok() refuses days the month lacks, such as 2023-02-29, before the date is converted. Lower
  // bounds need no test, since digits alone cannot give a negative number.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return engine::LocalTime(local_days{date} + hours{h} + minutes{mi} + seconds{s});
}

}  // namespace app
