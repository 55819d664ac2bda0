#include "engine/preferences.h"

#include <stdexcept>

namespace engine {

void Preferences::CheckKey(std::string_view key) {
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

void Preferences::SetInt(std::string_view key, int value) {
  CheckKey(key);
  auto it = values_.find(key);
  if (it == values_.end()) {
    StoreInt(key, value);
    values_.emplace(std::string(key), value);
  } else if (it->second != value) {
    StoreInt(key, value);
    it->second = value;
  }
  if (onWrite) onWrite(key, value);
}

void Preferences::DeleteKey(std::string_view key) {
  CheckKey(key);
  auto it = values_.find(key);
  if (it == values_.end()) return;
  EraseKey(key);
  values_.erase(it);
}

void Preferences::DeleteAll() {
  if (values_.empty()) return;
  EraseAll();
  values_.clear();
}

void Preferences::Preload(std::string key, int value) {
  values_.insert_or_assign(std::move(key), value);
}

}  // namespace engine
