#include "remote/bundled_defaults.h"

#include <fstream>
#include <iterator>
#include <system_error>

std::filesystem::path BundledRemotePath(const std::filesystem::path& assetsDir,
                                        std::string_view key) {
  bool valid = !key.empty();
  for (char c : key)
    valid = valid && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  if (!valid) throw RecordError("not a remote key: \"" + std::string(key) + "\"");
  return assetsDir / "remote" / (std::string(key) + ".json");
}

std::string ReadSmallTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw RecordError(path.string() + ": no such file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw RecordError(path.string() + ": cannot read: " + ec.message());
  if (size > maxBytes)
    throw RecordError(path.string() + ": larger than " + std::to_string(maxBytes) + " bytes");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecordError(path.string() + ": cannot open");
  std::string text;
  text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // A file that grew since it was measured is refused rather than read in part.
  if (in.peek() != std::char_traits<char>::eof())
    throw RecordError(path.string() + ": changed while being read");
  return text;
}

std::string ReadBundledRemoteText(const std::filesystem::path& assetsDir, std::string_view key) {
  const std::filesystem::path path = BundledRemotePath(assetsDir, key);
  std::string text = ReadSmallTextFile(path, kRecordTextMaxBytes);
  ParseRecordText(text, path.string());  // refuses what is not JSON, naming the file
  return text;
}
