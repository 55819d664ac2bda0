// The records that ship with the game for the remote keys ("ads_data",
// "local_notification", "cross_promo"): one JSON file each, <assets>/remote/<key>.json.
// A reader starts from the bundled record and replaces it with the remote one when the
// remote configuration delivers one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/json_record.h"

// The path of a key's bundled record. Keys are lower-case snake case; anything else is refused
// so that a key can never name a file outside the directory.
std::filesystem::path BundledRemotePath(const std::filesystem::path& assetsDir,
                                        std::string_view key);

// The file's text, checked to be JSON (size and nesting capped). Errors name the file.
std::string ReadBundledRemoteText(const std::filesystem::path& assetsDir, std::string_view key);

// The bundled record, decoded; missing keys keep the record's defaults.
template <class T>
T LoadBundledRecord(const std::filesystem::path& assetsDir, std::string_view key) {
  const std::string where = BundledRemotePath(assetsDir, key).string();
  T record{};
  engine::DecodeRecord(engine::ParseRecordText(ReadBundledRemoteText(assetsDir, key), where),
                       record, where);
  return record;
}
