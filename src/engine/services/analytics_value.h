// The value of one analytics parameter, the one type every layer passes: absent (monostate),
// text, 32-bit or 64-bit signed integer, or double. The hub's ParamValue wraps it, the second
// analytics service's design fields and the desktop's event store hold it as it is.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

using AnalyticsValue =
    std::variant<std::monostate, std::string, std::int32_t, std::int64_t, double>;

}  // namespace engine
