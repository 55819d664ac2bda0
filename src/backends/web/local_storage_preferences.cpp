/*
 * Keeps integer preferences as one JSON object in a single localStorage item. The constructor
 * checks the entire item before passing its entries to Preload and keeping them in stored_. Each
 * later change writes the complete object first and updates stored_ only afterwards, so a write
 * that throws leaves stored_ as it was.
 */
#include "backends/web/local_storage_preferences.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "backends/web/web_storage.h"
#include "engine/log.h"

namespace backends::web {

LocalStoragePreferences::LocalStoragePreferences(std::string key, std::string damagedKey)
    : key_(std::move(key)), damagedKey_(std::move(damagedKey)) {
  const std::optional<std::string> stored = ReadStorageItem(key_);
  if (!stored) return;
  const std::string& text = *stored;
  std::map<std::string, int, std::less<>> values;
  std::string fault;
  try {
    // Exceptions are on and comments are not accepted, so malformed text lands in the catch below.
    const auto json = nlohmann::json::parse(text, nullptr, true, false);
    if (!json.is_object()) throw std::runtime_error("not a JSON object");
    for (const auto& [name, value] : json.items()) {
      // Compared as long long before narrowing: 2147483648 is refused instead of wrapping, and 1.0
      // is refused because it parses as a float.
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
    const bool kept = WriteStorageItem(damagedKey_, text) == StorageWrite::Stored;
    engine::Log::Error("preferences in localStorage \"" + key_ + "\" are damaged (" + fault +
                       "); " +
                       (kept ? "kept aside under \"" + damagedKey_ + "\""
                             : std::string("they could not be kept aside and stay in place")) +
                       ", starting with no saved progress");
    // Without a second copy, carrying on would let the next write replace the only one.
    if (!kept) throw std::runtime_error("preferences \"" + key_ + "\" are damaged: " + fault);
    // stored_ stays empty; the damaged text remains under key_ until the next successful write
    // replaces it.
    return;
  }
  for (const auto& [name, value] : values) Preload(name, value);
  stored_ = std::move(values);
}

void LocalStoragePreferences::Write(const std::map<std::string, int, std::less<>>& values) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [name, value] : values) json[name] = value;
  const std::string text = json.dump();
  switch (WriteStorageItem(key_, text)) {
    case StorageWrite::Stored:
      return;
    case StorageWrite::Full:
      throw engine::PreferencesWriteError(
          "preferences in localStorage \"" + key_ + "\" cannot be written: the quota is full",
          "browser storage full");
    case StorageWrite::Unavailable:
      break;
  }
  throw engine::PreferencesWriteError(
      "preferences in localStorage \"" + key_ + "\" cannot be written: storage unavailable",
      "browser storage unavailable");
}

void LocalStoragePreferences::StoreInts(std::span<const IntEntry> entries) {
  // With {a:1, b:2} stored, a batch {b:5, c:3} writes {a:1, b:5, c:3} in one item write; a key
  // repeated in the batch keeps its last value.
  auto next = stored_;
  for (const IntEntry& e : entries) next[std::string(e.key)] = e.value;
  Write(next);
  stored_ = std::move(next);
}

void LocalStoragePreferences::EraseKey(std::string_view key) {
  auto next = stored_;
  // An absent key still causes a write, so even then this can throw.
  if (auto it = next.find(key); it != next.end()) next.erase(it);
  Write(next);
  stored_ = std::move(next);
}

void LocalStoragePreferences::EraseAll() {
  // Stores an empty object rather than removing the item; the constructor reads it back as no
  // entries.
  Write({});
  stored_.clear();
}

}  // namespace backends::web
