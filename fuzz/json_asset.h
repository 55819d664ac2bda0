// The scene data assets are parsed as the app parses them (app/module_widgets.cpp): at most
// 1 MiB and 32 levels deep; a refusal there is a std::runtime_error. Returns false then.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace fuzz {

inline bool ParseAsset(std::string_view text, nlohmann::json& out) {
  if (text.size() > (1u << 20)) return false;
  try {
    out =
        nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          if (depth > 32) throw std::runtime_error("nested too deeply");
          return true;
        });
  } catch (const nlohmann::json::exception&) {
    return false;
  } catch (const std::runtime_error&) {
    return false;
  }
  return true;
}

}  // namespace fuzz
