// The page's localStorage, one text item a key: the one place the game reaches it.
#pragma once

#include <optional>
#include <string>

namespace backends::web {

// The item's text; nothing when there is none or the storage cannot be used.
std::optional<std::string> ReadStorageItem(const std::string& key);

enum class StorageWrite { Stored, Full, Unavailable };
StorageWrite WriteStorageItem(const std::string& key, const std::string& value);

}  // namespace backends::web
