// Small files written so that a crash at any moment leaves the old or the new content, never a
// mix, and read back with a size cap.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Temporary file beside `file`, fsync, rename over it, fsync of the directory. Throws
// std::system_error naming the step and the file.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view text);

// The whole file; throws std::runtime_error naming it when it cannot be read or is larger than
// `maxBytes`.
std::string ReadFileCapped(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace engine
