// The scene data assets are parsed as the app parses them (app/module_widgets.cpp): at most
// 1 MiB and 32 levels deep; a refusal there is an engine::DataError. Returns false then.
#pragma once

#include <string_view>

#include "engine/outside_data.h"

namespace fuzz {

inline bool ParseAsset(std::string_view text, engine::DataJson& out) {
  try {
    out = engine::ParseJson(text, "asset", {1u << 20, 32});
  } catch (const engine::DataError&) {
    return false;
  }
  return true;
}

}  // namespace fuzz
