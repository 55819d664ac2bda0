/*
 * Maps a remote key to its bundled JSON file and reads that file as checked text. The path is
 * built first, so a bad key is refused before any file is opened.
 */
#include "remote/bundled_defaults.h"

#include "engine/outside_data.h"

std::filesystem::path BundledRemotePath(const std::filesystem::path& assetsDir,
                                        std::string_view key) {
  bool valid = !key.empty();
  // Dots and slashes fail here, so "../x" throws while "ads_data" becomes remote/ads_data.json.
  for (char c : key)
    valid = valid && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  if (!valid) throw engine::RecordError("not a remote key: \"" + std::string(key) + "\"");
  return assetsDir / "remote" / (std::string(key) + ".json");
}

std::string ReadBundledRemoteText(const std::filesystem::path& assetsDir, std::string_view key) {
  const std::filesystem::path path = BundledRemotePath(assetsDir, key);
  std::string text = engine::ReadFileInside(assetsDir, path, engine::kRecordTextMaxBytes);
  engine::ParseRecordText(text, path.string());  // refuses what is not JSON, naming the file
  return text;
}
