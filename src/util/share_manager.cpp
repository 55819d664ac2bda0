#include "util/share_manager.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

ShareData ShareData::FromJson(const nlohmann::json& json, std::string_view where,
                              const std::string& key) {
  auto fail = [&](const std::string& at, std::string_view what) {
    throw std::runtime_error(std::string(where) + ": key \"" + at + "\": " + std::string(what));
  };
  if (!json.is_object()) fail(key, "expected an object");
  ShareData data;
  for (auto [name, field] : {std::pair{"subject", &data.subject},
                             std::pair{"message", &data.message}, std::pair{"url", &data.url}}) {
    if (!json.contains(name)) continue;
    if (!json[name].is_string()) fail(key + "." + name, "expected a text");
    *field = json[name].get<std::string>();
  }
  return data;
}
