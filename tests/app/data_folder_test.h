// What a data folder holds, file by file (name, content, modification time): a start that must
// not touch the folder leaves it equal.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace datafolder {

struct FileState {
  std::string content;
  long long mtimeNs = 0;
  bool operator==(const FileState&) const = default;
};

inline std::map<std::string, FileState> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, FileState> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    struct stat info {};
    ::stat(entry.path().c_str(), &info);
    files[std::filesystem::relative(entry.path(), dir).string()] = {
        text.str(), info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
  }
  return files;
}

}  // namespace datafolder
