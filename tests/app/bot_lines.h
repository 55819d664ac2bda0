// The JSON lines a bot session wrote, one object a line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "bot_driver.h"

namespace bottest {

inline std::vector<app::Json> Lines(const std::string& text) {
  std::vector<app::Json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(app::Json::parse(line));
  return out;
}

}  // namespace bottest
