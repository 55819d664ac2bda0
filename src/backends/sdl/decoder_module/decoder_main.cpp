// onestroke-picture-decoder: decodes pictures for the game in a process of its own
// (backends/sdl/decoder_process.h). A decoding library that spins or balloons on a hostile
// file cannot be stopped from inside the game, so it runs here, where the game can kill it at
// its deadline or when it quits, and where its address space is limited.
//
// Started by the game with the socket on file descriptor 3 (decoder_protocol.h) and
//   onestroke-picture-decoder --memory-mib N
// It serves requests one after another and ends when the socket closes or the game goes.
#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sdl/decoder_protocol.h"
#include "backends/sdl/picture_decoder.h"
#include "backends/sdl/sdl_image_library.h"

// A sanitizer's shadow memory is terabytes of address space: no limit in those builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
constexpr bool kLimitAddressSpace = true;
#endif

namespace {

constexpr int kFd = backends::sdl::kPictureDecoderFd;

bool ReadAll(void* to, std::size_t size) {
  auto* p = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t n = ::read(kFd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(const void* from, std::size_t size) {
  const auto* p = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t n = ::send(kFd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReplyError(const std::string& error) {
  backends::sdl::DecodeReply reply;
  reply.errorBytes = static_cast<std::uint32_t>(error.size());
  return WriteAll(&reply, sizeof reply) && WriteAll(error.data(), error.size());
}

bool ReplyPixels(const SDL_Surface& surface) {
  backends::sdl::DecodeReply reply;
  reply.ok = 1;
  reply.width = surface.w;
  reply.height = surface.h;
  if (!WriteAll(&reply, sizeof reply)) return false;
  const auto* rows = static_cast<const char*>(surface.pixels);
  const std::size_t rowBytes = static_cast<std::size_t>(surface.w) * 4;
  for (int y = 0; y < surface.h; ++y)
    if (!WriteAll(rows + static_cast<std::size_t>(y) * surface.pitch, rowBytes)) return false;
  return true;
}

// Pages of address space in use now (the libraries mapped, the heap so far).
std::size_t AddressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void Limit(int resource, rlim_t value) {
  rlimit limit{value, value};
  ::setrlimit(resource, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  // Ends with the game, whatever way the game ends.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() == 1) return 1;
  std::size_t memoryMib = 256;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--memory-mib") == 0)
      memoryMib = std::strtoul(argv[i + 1], nullptr, 10);

  // The libraries first, so that the budget is what decoding may take on top of them.
  std::string unavailable;
  try {
    backends::sdl::SdlImage();
  } catch (const std::exception& e) {
    unavailable = e.what();
  }
  Limit(RLIMIT_CORE, 0);
  Limit(RLIMIT_FSIZE, 0);  // writes no file
  Limit(RLIMIT_NOFILE, 16);
  if (kLimitAddressSpace) Limit(RLIMIT_AS, AddressSpaceBytes() + memoryMib * 1024 * 1024);

  std::vector<char> name, bytes;
  for (;;) {
    backends::sdl::DecodeRequest request;
    if (!ReadAll(&request, sizeof request)) return 0;
    if (request.magic != backends::sdl::kDecodeMagic || request.nameBytes > 4096 ||
        request.pictureBytes > request.maxFileBytes || request.maxFileBytes > (256u << 20))
      return 2;
    backends::sdl::PictureLimits limits;
    limits.maxFileBytes = request.maxFileBytes;
    limits.maxSide = request.maxSide;
    limits.maxJpegScans = request.maxJpegScans;
    limits.maxSvgBytes = request.maxSvgBytes;
    limits.maxSvgElements = request.maxSvgElements;
    limits.maxSvgDashes = request.maxSvgDashes;
    std::string error;
    try {
      name.resize(request.nameBytes);
      bytes.resize(request.pictureBytes);
      if (!ReadAll(name.data(), name.size()) || !ReadAll(bytes.data(), bytes.size())) return 0;
      const std::string_view pictureName(name.data(), name.size());
      if (!unavailable.empty()) {
        error = "picture '" + std::string(pictureName) + "': cannot be decoded: " + unavailable;
      } else {
        backends::sdl::SurfacePtr pixels =
            backends::sdl::DecodePicture(std::string_view(bytes.data(), bytes.size()), pictureName,
                                         request.width, request.height, limits);
        if (!ReplyPixels(*pixels)) return 0;
        continue;
      }
    } catch (const std::bad_alloc&) {
      error = "picture '" + std::string(name.data(), name.size()) +
              "': cannot be decoded within the decoder's memory budget";
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!ReplyError(error)) return 0;
  }
}
