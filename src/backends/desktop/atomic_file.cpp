/*
 * Replaces a small file through a temporary one beside it, and reads a file back under a size
 * limit. A write goes through open, write, fsync, close and rename, each step only after the one
 * before succeeded, so the target's name changes hands once the new bytes are on disk. A failure
 * up to the rename removes the temporary file and leaves the old content in place.
 */
#include "backends/desktop/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

void WriteAll(int fd, std::string_view data, const std::filesystem::path& file) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "write " + file.string());
    }
    // A write may take fewer bytes than asked: if 4 of 10 are taken, the next turn offers the
    // other 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + temp.string());
  try {
    WriteAll(fd, text, temp);
    if (::fsync(fd) != 0)
      throw std::system_error(errno, std::generic_category(), "fsync " + temp.string());
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    // Kept before unlink, which may overwrite errno.
    const int error = errno;
    ::unlink(temp.c_str());
    throw std::system_error(error, std::generic_category(), "close " + temp.string());
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw std::system_error(error, std::generic_category(), "rename to " + file.string());
  }
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened is no error here, as the new content is already in place.
  if (dirFd >= 0) {
    ::fsync(dirFd);  // makes the rename itself durable
    ::close(dirFd);
  }
}

std::string ReadFileCapped(const std::filesystem::path& file, std::size_t maxBytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be opened");
  std::string text;
  char buffer[4096];
  // The last block usually ends short and fails the stream, yet its bytes count: a 5000-byte file
  // gives 4096, then 904 through gcount.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked per block, so an oversized file is refused without being read whole; exactly
    // maxBytes passes.
    if (text.size() > maxBytes)
      throw std::runtime_error(file.string() + ": larger than " + std::to_string(maxBytes) +
                               " bytes");
  }
  if (in.bad()) throw std::runtime_error(file.string() + ": read error");
  return text;
}

}  // namespace engine
