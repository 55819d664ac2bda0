// Local wall-clock times as text, "2024-01-01T20:00:00", for the bot driver and the reminders
// listing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/services/device_service.h"

namespace app {

std::string FormatLocalTime(engine::LocalTime time);
// "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS"; nullopt for anything else or an invalid date.
std::optional<engine::LocalTime> ParseLocalTime(std::string_view text);

}  // namespace app
