/*
 * Serves reads from a map in memory and sends writes through Commit, which is where StoreInts is
 * called. SetInts cuts a batch down to real changes, Commit adds the keys listed in unsaved_ and
 * updates the map once the hook has returned or thrown, and after a success the observer is told.
 * A key in unsaved_ must also have an entry in values_, because its value is looked up there
 * without a check.
 */
#include "engine/preferences.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

void Preferences::CheckKey(std::string_view key) {
  // A key of exactly 256 bytes passes; one of 257 throws.
  if (key.size() > kMaxKeyLength) {
    // The key itself may be huge or binary: name it by its start and its length.
    throw std::invalid_argument("preferences key \"" + std::string(key.substr(0, 32)) +
                                "...\" is " + std::to_string(key.size()) +
                                " bytes long; the limit is " + std::to_string(kMaxKeyLength));
  }
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
  CheckKey(key);
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool Preferences::HasKey(std::string_view key) const {
  CheckKey(key);
  return values_.find(key) != values_.end();
}

void Preferences::SetInt(std::string_view key, int value) { SetInts({{key, value}}); }

void Preferences::SetInts(std::span<const IntEntry> entries) {
  for (const IntEntry& entry : entries) CheckKey(entry.key);
  // Distinct keys whose stored state changes; a key given twice keeps its last value.
  std::vector<IntEntry> changes;
  changes.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IntEntry& entry = entries[i];
    // With {a, 1} and {a, 2} the first entry is skipped and the second is kept, which gives
    // StoreInts its distinct keys.
    const bool later =
        std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end(),
                    [&](const IntEntry& other) { return other.key == entry.key; });
    if (later) continue;
    auto it = values_.find(entry.key);
    // An unchanged value is left out even when it is unsaved; Commit picks it up from unsaved_.
    if (it == values_.end() || it->second != entry.value) changes.push_back(entry);
  }
  const auto saved = Commit(changes);
  if (!onWrite) return;
  for (const std::string& key : saved) {
    // Keys of this batch are reported by the loop below, so they are skipped here.
    const bool inBatch = std::any_of(entries.begin(), entries.end(),
                                     [&](const IntEntry& entry) { return entry.key == key; });
    if (!inBatch) onWrite(key, values_.find(key)->second);
  }
  // The value comes from the map, so {a, 1} and {a, 2} give two calls, both with 2.
  for (const IntEntry& entry : entries) onWrite(entry.key, values_.find(entry.key)->second);
}

bool Preferences::IsUnsaved(std::string_view key) const {
  return std::find(unsaved_.begin(), unsaved_.end(), key) != unsaved_.end();
}

std::vector<std::string> Preferences::Commit(std::span<const IntEntry> changes) {
  // The entries hold views into the caller's keys and into unsaved_, so unsaved_ must not change
  // until StoreInts is done.
  std::vector<IntEntry> all(changes.begin(), changes.end());
  for (const std::string& key : unsaved_) {
    const bool changed = std::any_of(changes.begin(), changes.end(),
                                     [&](const IntEntry& entry) { return entry.key == key; });
    if (!changed) all.push_back({key, values_.find(key)->second});
  }
  if (all.empty()) return {};
  try {
    StoreInts(all);
  } catch (...) {
    // The values stay readable, so the game goes on with them; they are written again with
    // the next write or the next retry.
    for (const IntEntry& entry : changes) {
      values_.insert_or_assign(std::string(entry.key), entry.value);
      if (!IsUnsaved(entry.key)) unsaved_.emplace_back(entry.key);
    }
    throw;
  }
  for (const IntEntry& entry : changes)
    values_.insert_or_assign(std::string(entry.key), entry.value);
  return std::exchange(unsaved_, {});
}

void Preferences::RetryUnsaved() {
  const auto saved = Commit({});
  if (!onWrite) return;
  for (const std::string& key : saved) onWrite(key, values_.find(key)->second);
}

void Preferences::DeleteKey(std::string_view key) {
  CheckKey(key);
  auto it = values_.find(key);
  if (it == values_.end()) return;
  // The hook goes first: if it throws, the map and unsaved_ are as before.
  EraseKey(key);
  values_.erase(it);
  // A key left behind here would make the next Commit look up a missing map entry.
  std::erase(unsaved_, key);
}

void Preferences::DeleteAll() {
  if (values_.empty()) return;
  EraseAll();
  values_.clear();
  unsaved_.clear();
}

void Preferences::Preload(std::string key, int value) {
  values_.insert_or_assign(std::move(key), value);
}

}  // namespace engine
