#include "backends/web/web_storage.h"

#include <emscripten.h>

#include <cstdlib>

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

std::optional<std::string> ReadStorageItem(const std::string& key) {
  char* raw = os_storage_get(key.c_str());
  if (!raw) return std::nullopt;
  std::string text = raw;
  std::free(raw);
  return text;
}

StorageWrite WriteStorageItem(const std::string& key, const std::string& value) {
  switch (os_storage_set(key.c_str(), value.c_str())) {
    case 0:
      return StorageWrite::Stored;
    case 1:
      return StorageWrite::Full;
    default:
      return StorageWrite::Unavailable;
  }
}

}  // namespace backends::web
