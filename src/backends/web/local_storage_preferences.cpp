#include "backends/web/local_storage_preferences.h"

#include <emscripten.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/log.h"

// clang-format off
// The item's text (malloc'd), or null when there is none or storage cannot be used.
EM_JS(char*, os_storage_get, (const char* key), {
  let text = null;
  try { text = localStorage.getItem(UTF8ToString(key)); } catch (e) { text = null; }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// 0 stored; 1 the quota is full; 2 storage cannot be used.
EM_JS(int, os_storage_set, (const char* key, const char* value), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 0;
  } catch (e) {
    return (e && (e.name === 'QuotaExceededError' || e.code === 22)) ? 1 : 2;
  }
});
// clang-format on

namespace backends::web {

namespace {

std::string Take(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

}  // namespace

LocalStoragePreferences::LocalStoragePreferences(std::string key, std::string damagedKey)
    : key_(std::move(key)), damagedKey_(std::move(damagedKey)) {
  char* raw = os_storage_get(key_.c_str());
  if (!raw) return;
  const std::string text = Take(raw);
  std::map<std::string, int, std::less<>> values;
  std::string fault;
  try {
    const auto json = nlohmann::json::parse(text, nullptr, true, false);
    if (!json.is_object()) throw std::runtime_error("not a JSON object");
    for (const auto& [name, value] : json.items()) {
      if (!value.is_number_integer() || value.get<long long>() < std::numeric_limits<int>::min() ||
          value.get<long long>() > std::numeric_limits<int>::max())
        throw std::runtime_error("the value of \"" + name.substr(0, 64) +
                                 "\" is not a 32-bit integer");
      if (name.empty() || name.size() > kMaxKeyLength)
        throw std::runtime_error("a key is empty or longer than " + std::to_string(kMaxKeyLength) +
                                 " bytes");
      values[name] = value.get<int>();
    }
  } catch (const std::exception& e) {
    fault = e.what();
  }
  if (!fault.empty()) {
    const int kept = os_storage_set(damagedKey_.c_str(), text.c_str());
    engine::Log::Error("preferences in localStorage \"" + key_ + "\" are damaged (" + fault +
                       "); " +
                       (kept == 0 ? "kept aside under \"" + damagedKey_ + "\""
                                  : std::string("they could not be kept aside and stay in place")) +
                       ", starting with no saved progress");
    if (kept != 0) throw std::runtime_error("preferences \"" + key_ + "\" are damaged: " + fault);
    return;
  }
  for (const auto& [name, value] : values) Preload(name, value);
  stored_ = std::move(values);
}

void LocalStoragePreferences::Write(const std::map<std::string, int, std::less<>>& values) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [name, value] : values) json[name] = value;
  const std::string text = json.dump();
  switch (os_storage_set(key_.c_str(), text.c_str())) {
    case 0:
      return;
    case 1:
      throw engine::PreferencesWriteError(
          "preferences in localStorage \"" + key_ + "\" cannot be written: the quota is full",
          "browser storage full");
    default:
      throw engine::PreferencesWriteError(
          "preferences in localStorage \"" + key_ + "\" cannot be written: storage unavailable",
          "browser storage unavailable");
  }
}

void LocalStoragePreferences::StoreInts(std::span<const IntEntry> entries) {
  auto next = stored_;
  for (const IntEntry& e : entries) next[std::string(e.key)] = e.value;
  Write(next);
  stored_ = std::move(next);
}

void LocalStoragePreferences::EraseKey(std::string_view key) {
  auto next = stored_;
  if (auto it = next.find(key); it != next.end()) next.erase(it);
  Write(next);
  stored_ = std::move(next);
}

void LocalStoragePreferences::EraseAll() {
  Write({});
  stored_.clear();
}

}  // namespace backends::web
